#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus of text fields) in the program's language, Chinese:
// Debian's qtbase translation from Qt's translation folder, installed for the whole process, so that the plug-ins'
// dialogs get it too. Without the file (package qt6-translations-l10n) those texts stay English and nothing fails.

class QObject;

namespace velmor {

// True when the translation was found and installed; the translator lives as a child of owner.
bool installQtTranslations(QObject* owner);

} // namespace velmor
