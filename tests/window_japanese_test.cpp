// The window speaks Japanese where Qt draws its own parts and where the
// system gives the reason a save failed.

#include "profile/Profile.h"
#include "support/WaitUntil.h"
#include "support/WindowFixture.h"
#include "window/NoticeRow.h"
#include "window/QtTranslation.h"
#include "window/SaveFailureNotice.h"
#include "window/SaveFailureReason.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <cerrno>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

TEST(QtJapanese, TextBoxMenuIsJapanese)
{
    ASSERT_TRUE(qorv::LoadQtJapaneseTranslation(*QApplication::instance()));
    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
        // Every item holds Japanese (beyond its "(&U)" style accelerator).
        const bool japanese = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
        EXPECT_TRUE(japanese) << text.toStdString();
    }
}

class SaveReason : public qorv::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(3, "52:37:45");
    }
    // The notice after a failed save of the lyrics file of `folder` (saved in
    // the background: the failure comes from the writer thread).
    QString noticeAfterFailedWrite(const std::string& folder)
    {
        qorv::FormMain& w = open(folder);
        w.writeLyrics("52:37:45-1", "T0", "00:12:40");
        EXPECT_TRUE(qorv::test::WaitUntil([&] {
            return w.saveFailureNotice()->isVisibleTo(&w) && w.saveFailureNotice()->message().contains(QStringLiteral("保存できませんでした"));
        }));
        return w.saveFailureNotice()->message();
    }
};

TEST_F(SaveReason, CommonCausesInJapaneseWithTheSystemsWordsAfter)
{
    struct Case {
        const char* name;
        std::string folder;
        const char* cause;
    };
    const std::string base = directory.path().toStdString();
    std::ofstream(base + "/plain-file") << "x";
    std::vector<Case> cases{
        {"folder missing", base + "/missing/folder", "保存先のフォルダーがありません"},
        {"a file where the folder should be", base + "/plain-file", "保存先のフォルダーがありません"},
    };
    if (::geteuid() != 0) { // root writes into any folder
        std::filesystem::create_directory(base + "/locked");
        std::filesystem::permissions(base + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({"no permission", base + "/locked", "書き込む権限がありません"});
    }
    for (const Case& c : cases) {
        const QString message = noticeAfterFailedWrite(c.folder);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.cause))) << c.name << ": " << message.toStdString();
        // The system's words follow the cause, in brackets.
        const qsizetype cause = message.indexOf(QString::fromUtf8(c.cause));
        const qsizetype open = message.indexOf(QStringLiteral(" ("), cause);
        EXPECT_GT(open, cause) << c.name << ": " << message.toStdString();
        EXPECT_GT(message.indexOf(QLatin1Char(')'), open), open + 3) << c.name << ": " << message.toStdString();
    }
    std::error_code ignored; // so that the temporary folder can be removed
    std::filesystem::permissions(base + "/locked", std::filesystem::perms::owner_all, ignored);
}

TEST(SaveFailureReasonText, KnownCausesNamedOtherCausesKeepTheSystemsWords)
{
    const QString detail = QStringLiteral("cannot write /d/.qorv.qlt.tmp: Something");
    EXPECT_EQ(qorv::SaveFailureReason(ENOSPC, detail), QStringLiteral("ディスクに空きがありません。 (") + detail + QLatin1Char(')'));
    EXPECT_EQ(qorv::SaveFailureReason(EROFS, detail), QStringLiteral("読み取り専用のファイルシステムです。 (") + detail + QLatin1Char(')'));
    EXPECT_EQ(qorv::SaveFailureReason(EIO, detail), detail);
    EXPECT_EQ(qorv::SaveFailureReason(0, detail), detail);
}

} // namespace
