#pragma once
// frmSplash: the splash screen shown once during start-up while its progress bar fills, and early while start-up
// waits for a while.
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // Shows the form and runs the bar to the end, then returns.
    void Form_Load();
    // Shows the form without its bar, under the busy pointer, while start-up waits before the owner is known; it
    // stays until it is closed.
    void ShowStarting();

    QFrame* Frame1 = nullptr;
    QLabel* lblOwnerName = nullptr;
    QLabel* imgBox = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* proBar = nullptr;

    // Called after each value the bar takes (tests watch the steps).
    std::function<void(int value)> onProgress;

private:
    void ShowProgress();
};
