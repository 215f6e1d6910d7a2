#pragma once
// Conventions the data-entry forms share: caption highlighting with Enter-key navigation, and the
// form error handling of their save handlers.
#include "rt/errors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <cstdint>

class QLabel;
class QWidget;

// Field highlighting and Enter-key navigation, configured by a form with its own tables: each field
// names its caption `lblData(k)`; each text box with Enter handling names its successor and whether
// the successor's whole text is selected.
//   design look: as the form designed it; highlighted: bold, &H00FF0000&; visited: regular, &H00000000&.
class CaptionHighlighter : public QObject {
    Q_OBJECT
public:
    struct Field {
        QWidget* control;  // text box, combo box, date picker, option button, notes box
        int caption;       // index into lblData
    };
    struct EnterMove {
        QWidget* textBox;  // a single-line text box
        QWidget* successor;
        bool selectText;  // select the successor's whole text, caret at the end
    };

    CaptionHighlighter(QObject* parent, QVector<QLabel*> lblData, QVector<Field> fields, QVector<EnterMove> moves);

    // The handlers, by caption index (GotFocus/LostFocus) and by text box (KeyPress).
    void GotFocus(int caption);
    void LostFocus(int caption);
    // Enter (13) is consumed (keyAscii becomes 0) and the focus goes to the successor.
    void KeyPress(QWidget* textBox, int16_t& keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Guarded: a form destroyed while one of its fields has the focus takes its captions first.
    QVector<QPointer<QLabel>> lblData_;
    QVector<Field> fields_;
    QVector<EnterMove> moves_;
};

// The form error handling of the save handlers: failure 94 skips the failing step; any other failure
// returns the form's pointer to the default, shows the form's no-records text (3021, exclamation) or
// "Error: <n> - <description>" (no icon), clears the failure and ends the handler.
rt::Handler FormErrorHandler(QWidget* form, const QString& noRecordsText);
