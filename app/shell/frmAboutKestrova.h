#pragma once
// frmAboutKestrova: the about box, shown modally from Help > About Kestrova.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

class frmAboutKestrova : public QDialog {
    Q_OBJECT
public:
    explicit frmAboutKestrova(QWidget* parent = nullptr);

    // Raises the first failure of the load (a missing icon file, a missing about text).
    void Form_Load();
    void cmdOK_Click();
    void cmdDunmarrow_Click();

    QLabel* lblHeader = nullptr;
    QLabel* lblVersion = nullptr;
    QTextEdit* rtbox = nullptr;
    QLabel* lblVisit = nullptr;
    QPushButton* cmdDunmarrow = nullptr;
    QPushButton* cmdOK = nullptr;

    // The address of the maker's product page: the setting ProductPage in the program folder's
    // "Kestrova.ini" ([Web] section).
    static QString ProductPage();
    // Starts a command line from the registry with `address` as one more argument, without a shell:
    // the line is split into a program and its arguments, so nothing in it or in the address can run
    // a second command. Returns false when nothing could be started.
    static bool StartCommand(const QString& commandLine, const QString& address);
    // How programs are started (tests replace it): program, arguments.
    static std::function<bool(const QString&, const QStringList&)> Start;
};
