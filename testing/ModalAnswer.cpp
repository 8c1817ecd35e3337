#include "ModalAnswer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace velmor::test {

void whenModal(std::function<void(QWidget*)> answer) {
    // The timer belongs to the application, so it goes with it even when no window ever shows.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer), polls = 0]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        const bool shown = modal && modal->isVisible();
        if (!shown && ++polls < 1000) return;
        timer->stop();
        timer->deleteLater();
        if (shown)
            answer(modal);
        else
            ADD_FAILURE() << "no modal window showed";
    });
    timer->start();
}

} // namespace velmor::test
