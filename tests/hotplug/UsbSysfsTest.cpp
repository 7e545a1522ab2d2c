// The USB facts of a tty from a sysfs tree built in a temporary directory, laid out as the kernel
// lays out a CDC-ACM device: the tty under the USB interface, the interface under the USB device,
// the device under its root hub.
#include "UsbSysfs.h"
#include "FakeSysfs.h"
#include "PseudoTerminal.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace fake_sysfs;
namespace fs = std::filesystem;

// Gives st_rdev, the number of the device itself, not st_dev of the file system that holds the
// node. stat follows symbolic links, so a link gives its target's number. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; if stat fails, the zeroed
// struct yields 0 and the test is already marked as failed.
dev_t deviceNumberOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << path;
    return st.st_rdev;
}

TEST(UsbSysfs, AnAcmDeviceWithASerialNumber) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM0"));
    // ASSERT, because the lines below dereference found.usb; the reason goes into the failure
    // message.
    ASSERT_TRUE(found.usb) << found.reason;
    // A lookup reports through two fields: on success usb is set and reason is empty, on failure
    // usb is unset and reason says why. The failing cases further down check the other half.
    EXPECT_TRUE(found.reason.empty());
    const UsbFacts& usb = *found.usb;
    EXPECT_EQ(usb.ttyName, "ttyACM0");
    EXPECT_EQ(usb.deviceDirectory, trees.usbDevice("1-2"));
    // The ids are compared as numbers: sysfs holds them as hexadecimal text, so "2341" must become
    // 0x2341 and not decimal 2341.
    EXPECT_EQ(usb.vendorId, 0x2341);
    EXPECT_EQ(usb.productId, 0x8036);
    EXPECT_EQ(usb.serialNumber, "QV-0042");
    EXPECT_EQ(usb.manufacturer, "Quorvellane Labs");
    EXPECT_EQ(usb.product, "Quorvellane Dongle");
    EXPECT_FALSE(usb.byIdPath); // no by-id links in this tree
}

TEST(UsbSysfs, AnAcmDeviceWithoutSerialNumberOrStrings) {
    FakeTrees trees;
    // The two ids are the whole attribute set here, so the three strings have no file to come
    // from. "ABCD" also checks that upper-case digits are read.
    trees.addUsbTty("ttyACM1", "1-3", {{"idVendor", "1209\n"}, {"idProduct", "ABCD\n"}});
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM1"));
    ASSERT_TRUE(found.usb) << found.reason;
    EXPECT_EQ(found.usb->deviceDirectory, trees.usbDevice("1-3"));
    EXPECT_EQ(found.usb->vendorId, 0x1209);
    EXPECT_EQ(found.usb->productId, 0xabcd);
    EXPECT_FALSE(found.usb->serialNumber); // the hub's serial is not the device's
    EXPECT_FALSE(found.usb->manufacturer);
    EXPECT_FALSE(found.usb->product);
}

TEST(UsbSysfs, AMalformedVendorIdIsAbsentAndNotTakenFromTheHub) {
    // In turn: five digits, letters that are not hexadecimal, three digits, an empty line, a
    // second newline and a leading space. Each pass builds a fresh tree, so no attribute is left
    // over from the pass before.
    for (const std::string malformed : {"12345\n", "zz12\n", "234\n", "\n", "2341\n\n", " 2341"}) {
        FakeTrees trees;
        Attributes attributes = AcmDevice;
        attributes["idVendor"] = malformed;
        trees.addUsbTty("ttyACM0", "1-2", attributes);
        const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM0"));
        ASSERT_TRUE(found.usb) << found.reason;
        // The device is still the one at 1-2: a bad idVendor must not send the walk on to the hub,
        // which has ids of its own.
        EXPECT_EQ(found.usb->deviceDirectory, trees.usbDevice("1-2")) << malformed;
        EXPECT_FALSE(found.usb->vendorId) << malformed;
        // The attributes are judged one by one, so the bad vendor id leaves the product id and the
        // serial number in place.
        EXPECT_EQ(found.usb->productId, 0x8036) << malformed;
        EXPECT_EQ(found.usb->serialNumber, "QV-0042") << malformed;
    }
}

TEST(UsbSysfs, StringsWithControlCharactersAreRefused) {
    FakeTrees trees;
    Attributes attributes = AcmDevice;
    // An escape sequence that clears a terminal, then a tab and a DEL: control characters from
    // both ends of the ASCII range, in the middle and at the end of a string. The closing newline
    // is not what gets them refused, since a good value has one too.
    attributes["serial"] = std::string("QV-\x1b[2J0042\n");
    attributes["manufacturer"] = "Quorvellane\tLabs\n";
    attributes["product"] = "Dongle\x7f\n";
    trees.addUsbTty("ttyACM0", "1-2", attributes);
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM0"));
    ASSERT_TRUE(found.usb) << found.reason;
    EXPECT_FALSE(found.usb->serialNumber);
    EXPECT_FALSE(found.usb->manufacturer);
    EXPECT_FALSE(found.usb->product);
    EXPECT_EQ(found.usb->vendorId, 0x2341);
}

TEST(UsbSysfs, UsbIdsAreExactlyFourHexDigits) {
    EXPECT_EQ(UsbSysfs::parseUsbId("2341\n"), 0x2341);
    EXPECT_EQ(UsbSysfs::parseUsbId("2341"), 0x2341);
    EXPECT_EQ(UsbSysfs::parseUsbId("abCD\n"), 0xabcd);
    // Zero is a value like any other and must not be confused with an id that could not be read.
    EXPECT_EQ(UsbSysfs::parseUsbId("0000\n"), 0x0000);
    EXPECT_EQ(UsbSysfs::parseUsbId("ffff\n"), 0xffff);
    // Length alone does not decide: "zz12", "0x23", "23 1" and "-234" have four characters, and a
    // general number parser would take the prefix or the sign. One closing newline is allowed, two
    // are not.
    for (const std::string bad : {"", "\n", "234", "12345", "zz12", "0x23", "23 1", "2341\n\n", "-234"})
        EXPECT_FALSE(UsbSysfs::parseUsbId(bad)) << bad;
}

TEST(UsbSysfs, UsbStringsLoseTheirNewlineAndRefuseControlCharacters) {
    EXPECT_EQ(UsbSysfs::parseUsbString("QV-0042\n"), "QV-0042");
    EXPECT_EQ(UsbSysfs::parseUsbString("QV-0042"), "QV-0042");
    // The bytes c3 9f are one letter in UTF-8. Bytes above 0x7f must pass unchanged; a check that
    // compares a signed char with 0x20 would see them as negative and refuse them.
    EXPECT_EQ(UsbSysfs::parseUsbString("Gro\xc3\x9f & Co\n"), "Gro\xc3\x9f & Co");
    // The explicit std::string with length 3 keeps the NUL inside "a\0b"; as a plain literal it
    // would end at the NUL and be the valid string "a". "QV\n\n" still has a newline after one is
    // taken off, so it is refused.
    for (const std::string& bad :
         {std::string(""), std::string("\n"), std::string("a\nb"), std::string("a\rb\n"),
          std::string("a\x7f"), std::string("a\0b", 3), std::string("QV\n\n")})
        EXPECT_FALSE(UsbSysfs::parseUsbString(bad)) << bad;
}

TEST(UsbSysfs, TheByIdLinkOfTheNodeIsFound) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    // Both devices have the same attributes, serial number included, so the right link can be told
    // by where it leads but not by what the device says of itself.
    trees.addUsbTty("ttyACM1", "1-3", AcmDevice);
    // Sorted before ours, but leads to the other node.
    trees.addById("usb-Another_Device_X1-if00", "ttyACM1");
    const std::string ours = trees.addById("usb-Quorvellane_Labs_Quorvellane_Dongle_QV-0042-if00", "ttyACM0");
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM0"));
    ASSERT_TRUE(found.usb) << found.reason;
    EXPECT_EQ(found.usb->byIdPath, ours);
}

TEST(UsbSysfs, NoByIdLinkWhenNoneLeadsToTheNode) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    trees.addUsbTty("ttyACM1", "1-3", AcmDevice);
    EXPECT_FALSE(trees.sysfs().lookup(trees.node("ttyACM0")).usb->byIdPath); // no by-id directory
    trees.addById("usb-Another_Device_X1-if00", "ttyACM1");
    // No ttyACM9 was added, so this link dangles. It must be passed over without ending the lookup
    // in an error.
    trees.addById("usb-Dangling-if00", "ttyACM9");
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM0"));
    ASSERT_TRUE(found.usb) << found.reason;
    // The streamed value is evaluated when the expectation fails, which is when byIdPath is set,
    // so dereferencing it here is valid.
    EXPECT_FALSE(found.usb->byIdPath) << *found.usb->byIdPath;
}

TEST(UsbSysfs, ALinkIsResolvedToItsNode) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    const std::string byId = trees.addById("usb-Quorvellane_Labs_Quorvellane_Dongle_QV-0042-if00", "ttyACM0");
    const UsbLookup found = trees.sysfs().lookup(byId);
    ASSERT_TRUE(found.usb) << found.reason;
    // The tty's name comes from the node the link leads to, not from the name of the link that was
    // asked for.
    EXPECT_EQ(found.usb->ttyName, "ttyACM0");
    EXPECT_EQ(found.usb->serialNumber, "QV-0042");
    EXPECT_EQ(found.usb->byIdPath, byId);
}

TEST(UsbSysfs, ANodeOutsideTheDevRootIsFoundByItsDeviceNumber) {
    FakeTrees trees;
    const fs::path classDevice = trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    // A pseudo-terminal gives a real character device without the root rights that mknod needs. It
    // has to stay open to the end of the test, because its slave node goes away with it.
    PseudoTerminal pty;
    pty.open();
    // Enters the pseudo-terminal's number in the fake tree as that of ttyACM0. The node's own name
    // is unknown there, so the number is the one thing that ties the two together.
    trees.addDeviceNumber(deviceNumberOf(pty.slavePath()), classDevice);
    // The node itself, and a link to it in yet another directory.
    const std::string elsewhere = trees.dir.file("ttyACM-fake0");
    // The link's name, ttyACM-fake0, matches no tty in the tree either, so a lookup that went by
    // name would fail.
    ASSERT_EQ(::symlink(pty.slavePath().c_str(), elsewhere.c_str()), 0);
    for (const std::string& node : {pty.slavePath(), elsewhere}) {
        const UsbLookup found = trees.sysfs().lookup(node);
        ASSERT_TRUE(found.usb) << node << ": " << found.reason;
        EXPECT_EQ(found.usb->ttyName, "ttyACM0") << node;
        EXPECT_EQ(found.usb->deviceDirectory, trees.usbDevice("1-2")) << node;
        EXPECT_EQ(found.usb->vendorId, 0x2341) << node;
        EXPECT_EQ(found.usb->serialNumber, "QV-0042") << node;
    }
}

// A character device with a USB device above it that is no tty (a keyboard's hidraw node), by its
// device number or by a name in the dev root: not taken for a USB serial node.
TEST(UsbSysfs, AUsbCharacterDeviceThatIsNoTtyGivesNothing) {
    FakeTrees trees;
    // The same USB attributes as in the tty tests; what differs is the class, hidraw instead of
    // tty.
    const fs::path classDevice = trees.addUsbCharDevice("hidraw", "hidraw0", "1-5", AcmDevice);
    PseudoTerminal pty;
    pty.open();
    trees.addDeviceNumber(deviceNumberOf(pty.slavePath()), classDevice);
    // A tty of the same name in another tree does not make it one.
    link(trees.sys / "class/tty/hidraw0", "../../devices/virtual/tty/hidraw0");
    // The link above was made before its target, which a symbolic link allows. From class/tty,
    // "../../" leads back to the sysfs root, so the link ends in this directory.
    fs::create_directories(trees.sys / "devices/virtual/tty/hidraw0");
    const UsbLookup found = trees.sysfs().lookup(pty.slavePath());
    EXPECT_FALSE(found.usb) << found.usb->deviceDirectory;
    // The refusal must be for the missing tty class; a lookup that failed for another reason would
    // not pass.
    EXPECT_NE(found.reason.find("class/tty"), std::string::npos) << found.reason;
}

TEST(UsbSysfs, APseudoTerminalHasNoUsbDevice) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    PseudoTerminal pty;
    pty.open();
    // The fake tree has a USB tty, but this node's number was not entered in it, so nothing
    // connects the two.
    const UsbLookup inFake = trees.sysfs().lookup(pty.slavePath());
    EXPECT_FALSE(inFake.usb);
    EXPECT_FALSE(inFake.reason.empty());
    // Nor on this system: no pseudo-terminal has one.
    const UsbLookup onSystem = UsbSysfs().lookup(pty.slavePath());
    EXPECT_FALSE(onSystem.usb) << onSystem.usb->deviceDirectory;
    EXPECT_FALSE(onSystem.reason.empty());
}

TEST(UsbSysfs, ABuiltInUartHasNoUsbDevice) {
    FakeTrees trees;
    trees.addPlatformTty("ttyS0");
    // The walk up stops at the sysfs root; what lies above it is not looked at.
    writeFile(trees.dir.file("idVendor"), "1234\n");
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyS0"));
    EXPECT_FALSE(found.usb) << found.usb->deviceDirectory;
    EXPECT_NE(found.reason.find("no USB device"), std::string::npos) << found.reason;
}

TEST(UsbSysfs, ATtyWithoutDeviceHasNoUsbDevice) {
    FakeTrees trees;
    fs::create_directories(trees.sys / "devices/virtual/tty/tty1");
    link(trees.sys / "class/tty/tty1", "../../devices/virtual/tty/tty1");
    // An ordinary empty file stands for the node, so it has no device number to offer and the name
    // tty1 is what leads to the class directory.
    writeFile(trees.dev / "tty1", "");
    const UsbLookup found = trees.sysfs().lookup(trees.node("tty1"));
    EXPECT_FALSE(found.usb);
    EXPECT_NE(found.reason.find("tty1"), std::string::npos) << found.reason;
}

TEST(UsbSysfs, AMissingNodeHasNoUsbDevice) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM7"));
    EXPECT_FALSE(found.usb);
    // The reason has to hold the full path that was asked for, so that a person sees which node is
    // missing.
    EXPECT_NE(found.reason.find(trees.node("ttyACM7")), std::string::npos) << found.reason;
}

TEST(UsbSysfs, ANameSysfsDoesNotKnowHasNoUsbDevice) {
    FakeTrees trees;
    trees.addUsbTty("ttyACM0", "1-2", AcmDevice);
    writeFile(trees.dev / "ttyACM5", ""); // in the dev root, but no tty of that name, and no device
    const UsbLookup found = trees.sysfs().lookup(trees.node("ttyACM5"));
    EXPECT_FALSE(found.usb);
    EXPECT_FALSE(found.reason.empty());
}

} // namespace
