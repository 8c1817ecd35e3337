#pragma once
// Answers the next modal dialog from the event loop it opens, so that no test blocks on it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename Dialog> void whenModal(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog) {
            act(dialog);
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            other->close(); // not the expected dialog: end it rather than hang
        }
    });
}
