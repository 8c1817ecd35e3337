#pragma once
// The about box of a plug-in, shown by host service hsShowAbout with the four texts the plug-in filled. A click
// anywhere or any key closes it.

#include <QDialog>

class QFrame;
class QLabel;

namespace velmor {

class TDlgHostProcAbout : public QDialog {
    Q_OBJECT
public:
    explicit TDlgHostProcAbout(QWidget* parent = nullptr);

    // Sets the texts, fits the box to them and shows it modally.
    void ShowAbout(const QString& Name, const QString& Version, const QString& Copyright, const QString& Comment);
    // Sets the texts and fits the box, without showing it.
    void SetTexts(const QString& Name, const QString& Version, const QString& Copyright, const QString& Comment);

    // Answers hsShowAbout with a new box for each call, parented to the active window.
    static void Register();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClick();

    QLabel* LBAboutName;
    QLabel* LBAboutVersion;
    QLabel* LBAboutCopyright;
    QFrame* Bevel1;
    QLabel* LBAboutComment;
};

} // namespace velmor
