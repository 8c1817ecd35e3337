#pragma once
// Small makers the codec dialogs share: a widget under its object name (tests and screenshots find controls by it),
// and a named page added to an options dialog's tabs.

#include <QString>
#include <QTabWidget>
#include <QWidget>

namespace velmor::codecs {

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption) {
    QWidget* sheet = Named(new QWidget, name);
    pages->addTab(sheet, caption);
    return sheet;
}

} // namespace velmor::codecs
