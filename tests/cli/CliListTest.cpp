#include "CliTestSupport.h"
#include "SerialPort.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace CliTestSupport;

namespace {

TEST(CliList, PrintsTheFullPathOfTheDongle) {
    FakeQuorvellane fake;
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"list"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outText(), fake.linkPath() + "\n");
    EXPECT_EQ(r.errText(), "");
}

TEST(CliList, PrintsEveryDongleOncePassingOverOtherNodes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeQuorvellane first(dir.path().toStdString(), "ttyACM-fake0");
    FakeQuorvellane second(dir.path().toStdString(), "ttyACM-fake1");
    // A node without the prefix is never opened, and one that answers with another version text
    // is not a dongle.
    FakeQuorvellane other(dir.path().toStdString(), "ttyUSB-other");
    FakeQuorvellane foreign(dir.path().toStdString(), "ttyACM-foreign");
    foreign.setVersionText("Modem 2.0");
    for (FakeQuorvellane* fake : {&first, &second, &other, &foreign})
        fake->start();

    const CliResult r = CliProcess::run({"--dev-dir", dir.path(), "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> printed = lines(r.out);
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, (std::vector<std::string>{first.linkPath(), second.linkPath()}));
    EXPECT_EQ(other.receivedCount(), 0u);
    EXPECT_EQ(r.errText(), "");
}

TEST(CliList, WithoutADongleExitsOneWithTheNoDongleText) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const CliResult r = CliProcess::run({"--dev-dir", empty.path(), "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), noDongleText + "\n");
}

TEST(CliList, NamesADongleThatAnotherProgramHolds) {
    FakeQuorvellane fake;
    fake.start();
    SerialPort holder(fake.linkPath());
    holder.openPort();
    ASSERT_TRUE(holder.isOpen());

    const CliResult r = CliProcess::run(at(fake, {"list"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(),
              noDongleText + "\n\n" + fake.linkPath() +
                  " is in use by another program. If it is the dongle, close that program and try "
                  "again.\n");
    holder.closePort();
}

TEST(CliList, WithPortProbesOnlyThatNode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeQuorvellane chosen(dir.path().toStdString(), "ttyACM-fake0");
    FakeQuorvellane passedOver(dir.path().toStdString(), "ttyACM-fake1");
    chosen.start();
    passedOver.start();

    const CliResult r = CliProcess::run({"--port", QString::fromStdString(chosen.linkPath()), "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outText(), chosen.linkPath() + "\n");
    EXPECT_EQ(passedOver.receivedCount(), 0u);

    const CliResult missing = CliProcess::run({"--port", dir.path() + "/ttyACM-gone", "list"});
    ASSERT_TRUE(missing.finished);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.outText(), "");
    EXPECT_EQ(missing.errText(), noDongleText + "\n");
}

} // namespace
