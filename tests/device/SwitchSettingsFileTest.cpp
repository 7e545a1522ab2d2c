// The switch's saving and loading of a settings file: a failure leaves its problem, naming the
// file and the reason, for the wizard and the command line to show.
#include "DeviceTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <string>

TEST(SwitchSettingsFile, AFailedSaveLeavesTheProblemWithTheFileAndTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder with a file's name exists but cannot be opened for writing, which gives the first
    // case its EISDIR.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
    const std::string folder = dir.path().toStdString();
    struct Case {
        std::string path;
        int error;
        std::string reason;
    };
    const Case cases[] = {
        {folder + "/folder.xml", EISDIR, "Is a folder"},
        {folder + "/none/settings.xml", ENOENT, "No such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new switch for each case, so that the problem found cannot be left over from the case
        // before.
        QuorvellaneSwitch sw;
        EXPECT_FALSE(sw.writeXML(c.path));
        const std::optional<Problem> problem = sw.lastProblem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->kind, Problem::Kind::fileNotSaved);
        EXPECT_EQ(problem->path, c.path);
        EXPECT_EQ(problem->fileFault, Problem::FileFault::system);
        EXPECT_EQ(problem->error, c.error);
        EXPECT_EQ(sw.lastError().value_or(""),
                  "Could not write the settings file \"" + c.path + "\": " + c.reason + ".");
    }
    // The counterpart: in the same folder an ordinary file name saves and leaves no problem.
    QuorvellaneSwitch sw;
    EXPECT_TRUE(sw.writeXML(folder + "/settings.xml"));
    EXPECT_FALSE(sw.lastProblem().has_value());
}

TEST(SwitchSettingsFile, AFailedLoadLeavesTheProblemWithTheFileAndTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder exists and the file does not, so the reason reads "No such file". Saving creates
    // a missing file, so there the same ENOENT is worded as a missing folder.
    const std::string missing = dir.path().toStdString() + "/none.xml";
    QuorvellaneSwitch sw;
    EXPECT_FALSE(sw.loadXML(missing));
    EXPECT_EQ(sw.lastError().value_or(""),
              "Could not load contents of XML file\n" + missing + ": No such file.");
}
