/*
 * Checks that installing Qt's own translations makes standard dialog buttons read in Simplified
 * Chinese; the test skips where Qt's translation folder lacks the Chinese qtbase file.
 */
#include "QtTranslations.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>

namespace {

TEST(QtTranslations, StandardButtonsSpeakChinese) {
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "no " << file.toStdString() << " (package qt6-translations-l10n)";
    QObject owner;
    ASSERT_TRUE(velmor::installQtTranslations(&owner));
    // The box is built after the install, so its standard buttons are labelled with the
    // translation in place.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
}

} // namespace
