// A workbook is handed to the desktop only when the desktop names a program for its type: where
// none is named, the opener would fail without a word, and the caller says where the file is.

#include "core/OpenDocument.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

const char* const WorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A user of his own under no desktop environment; the system's folders stay (they hold the
// file types), the user's settings come first.
class DesktopPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
            GTEST_SKIP() << "xdg-utils is not installed (scripts/setup installs it)";
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                                 "GNOME_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
            qunsetenv(name);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    }

    QTemporaryDir home;
    const QString workbook = QStringLiteral("/tmp/BC_0009_20261212_210337.xlsx");
};

TEST_F(DesktopPrograms, AWorkbookTypeWithoutProgramIsNotHandedToTheDesktop)
{
    const std::optional<QString> program = DesktopProgramFor(workbook);
    ASSERT_TRUE(program.has_value());
    if (!program->isEmpty())
        GTEST_SKIP() << "this system names a program for workbooks: " << program->toStdString();
    EXPECT_FALSE(OpenDocument(workbook));
}

TEST_F(DesktopPrograms, TheProgramThatTheDesktopNamesForWorkbooksIsFound)
{
    writeFile(home.filePath("data/applications/pelmora-tableur.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tableur\nExec=true %f\n");
    writeFile(home.filePath("config/mimeapps.list"),
              QByteArray("[Default Applications]\n") + WorkbookType + "=pelmora-tableur.desktop\n");
    EXPECT_EQ(DesktopProgramFor(workbook), QStringLiteral("pelmora-tableur.desktop"));
}

} // namespace
