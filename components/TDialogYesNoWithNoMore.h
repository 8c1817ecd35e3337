#pragma once
// A yes/no question with a box that stops it from being asked again. Yes and No give 6 and 7 (Escape is No);
// closing the window gives Cancel, 2. The caller decides whether to store the box's state.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmor {

class TDialogYesNoWithNoMore : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancel = 2, Yes = 6, No = 7 };

    explicit TDialogYesNoWithNoMore(QWidget* parent = nullptr);

    // Shows the question modally; noMore receives the box's state however the dialog closed.
    int Execute(const QString& text, const QString& caption, bool& noMore);

    QLabel* LabelText;
    QPushButton* ButtonYes;
    QPushButton* ButtonNo;
    QCheckBox* CheckBoxNoMore;

public slots:
    void reject() override; // the window's close button: Cancel

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velmor
