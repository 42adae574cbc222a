// The slot table and the exported calls that manage it: listing, the device
// list, opening by name, handles, deinit.
#include <cwchar>

#include "fake_fixture.h"
#include "slot_table.h"

namespace {

// No devices in the fixture: each test adds its own before calling hv_init.
class SlotTable : public FakeTest {};

TEST_F(SlotTable, ListsHidBoardsOnInterfaceOneFirstThenSerialPorts)
{
    board_model *a = board(1), *b = board(2), *c = board(3);
    fake_serial_add("/dev/ttyS0", nullptr);
    fake_hid_add(a, L"A-1", 0); // other interfaces of board A are not boards
    fake_hid_add(a, L"A-1", 1);
    fake_hid_add(a, L"A-1", 2);
    int other = fake_hid_add(b, L"OTHER", 1);
    // A product id off by one keeps this device out of the list.
    fake_hid_set_ids(other, HV_USB_VENDOR_ID, HV_USB_PRODUCT_ID + 1);
    fake_hid_add(b, L"B-2", 1);
    fake_hid_add(c, L"C-3", 1);
    fake_serial_add("/dev/ttyUSB0", c);

    // The result counts serial ports, both of them, including ttyS0 with nothing attached. The
    // three HID boards go in hid_count.
    EXPECT_EQ(hv_init(), 2);
    EXPECT_EQ(hv_table.hid_count, 3);
    // HID boards come first in the order they were added, then the ports.
    EXPECT_EQ(listed(), (std::vector<std::string>{"A-1", "B-2", "C-3", "/dev/ttyS0", "/dev/ttyUSB0"}));

    hv_dev_entry list[HV_DEV_LIST_MAX];
    // hv_dev_list fills the array in the same order and returns the number of entries, 5.
    ASSERT_EQ(hv_dev_list(list), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i].transport, HV_TRANSPORT_HID);
    EXPECT_EQ(list[3].transport, HV_TRANSPORT_SERIAL);
    EXPECT_EQ(list[4].transport, HV_TRANSPORT_SERIAL);
}

TEST_F(SlotTable, NoDevicesListsNothing)
{
    EXPECT_EQ(hv_init(), 0);
    EXPECT_TRUE(listed().empty());
    fake_serial_fail(FAKE_ANY_PORT, FAKE_SP_LIST, 1);
    fake_serial_add("/dev/ttyS0", nullptr);
    EXPECT_EQ(hv_init(), 0); // a port list that fails lists none
}

// 48 slots, but the device list reports 31; the rest still open by name.
TEST_F(SlotTable, DeviceListStopsAt31AndTableAt48)
{
    board_model *b = board(7);
    char name[32];
    for (int i = 0; i < 10; ++i) {
        wchar_t serial[16];
        // Serials H00 to H09 all belong to the one board model.
        std::swprintf(serial, 16, L"H%02d", i);
        fake_hid_add(b, serial, 1);
    }
    for (int i = 0; i < 50; ++i) {
        std::snprintf(name, sizeof name, "/dev/ttyS%d", i);
        // Only ttyS37 has the board attached; every other port is empty.
        fake_serial_add(name, i == 37 ? b : nullptr);
    }
    EXPECT_EQ(hv_init(), 38); // 48 - 10 HID boards
    std::vector<std::string> names = listed();
    // The list stops at 31: the 10 HID boards plus ttyS0 to ttyS20.
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names[0], "H00");
    EXPECT_EQ(names[30], "/dev/ttyS20");

    int h = hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS37"); // slot 47, not in the list
    EXPECT_EQ(h, 47);
    // ttyS38 would need a 49th slot, so it was never put in the table.
    EXPECT_EQ(hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS38"), HV_ERR_FAIL); // not listed
    EXPECT_EQ(hv_close(h), 0);
}

TEST_F(SlotTable, OpeningANameTwiceFailsWhileTheFirstIsOpen)
{
    board_model *b = board(1);
    fake_hid_add(b, L"ONE", 1);
    int port = fake_serial_add("/dev/ttyUSB0", b);
    hv_init();

    int h = hv_open(HV_TRANSPORT_HID, "ONE");
    EXPECT_EQ(h, 0);
    // A name already open cannot be opened a second time.
    EXPECT_EQ(hv_open(HV_TRANSPORT_HID, "ONE"), HV_ERR_FAIL);
    int s = hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyUSB0");
    // Slot 1: HID boards take the first slots, so the port follows "ONE".
    EXPECT_EQ(s, 1);
    EXPECT_EQ(hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyUSB0"), HV_ERR_FAIL);
    // The refused second open never reached the port.
    EXPECT_EQ(fake_serial_open_count(port), 1);

    hv_close(h);
    hv_close(s);
    EXPECT_EQ(hv_open(HV_TRANSPORT_HID, "ONE"), 0); // free again
    EXPECT_EQ(hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyUSB0"), 1);
}

// One refused open: a transport and the text passed with it.
struct BadOpen {
    int transport;
    const char *text;
};

TEST_F(SlotTable, OpenFailuresGiveMinusOneAndLeaveNoSlotOpen)
{
    board_model *b = board(1);
    fake_hid_add(b, L"ONE", 1);
    fake_serial_add("/dev/ttyS0", b);
    hv_init();
    const BadOpen cases[] = {
        {3, "ONE"},                          // transport out of range
        {-1, "/dev/ttyS0"},
        {HV_TRANSPORT_SERIAL, "/dev/ttyS9"}, // not listed
        {HV_TRANSPORT_HID, "TWO"},
        {HV_TRANSPORT_SERIAL, "ONE"},        // a HID board's name is no port
        {HV_TRANSPORT_HID, "/dev/ttyS0"},    // a port's name has no HID path
        {HV_TRANSPORT_SERIAL, nullptr},
    };
    for (const BadOpen &c : cases) {
        // A null text is printed as "(null)" in the trace.
        SCOPED_TRACE(testing::Message() << c.transport << " " << (c.text ? c.text : "(null)"));
        EXPECT_EQ(hv_open(c.transport, c.text), HV_ERR_FAIL);
        // A failed open leaves no slot marked open.
        for (int k = 0; k < HV_SLOT_COUNT; ++k)
            EXPECT_EQ(hv_table.slots[k].open_index, -1);
    }
}

TEST_F(SlotTable, BadHandles)
{
    board_model *b = board(1);
    int port = fake_serial_add("/dev/ttyS0", b);
    hv_init();
    hv_info info;
    hv_param param;
    // The 0x5A fill shows whether a refused call wrote anything into param.
    std::memset(&param, 0x5A, sizeof param);
    hv_relay_cmd cmd = relay_cmd(HV_RELAY_READ_STATUS);
    // Mode 4 is refused with HV_ERR_MODE even on bad handles, so the mode is checked before the
    // handle.
    hv_relay_cmd bad_mode = relay_cmd(4);

    // 48 is one past the last slot, 0 is a listed port not yet opened, and 5 is a slot never
    // filled.
    for (int h : {-1, 48, 1000, 0 /* listed but not open */, 5 /* neither */}) {
        SCOPED_TRACE(h);
        // hv_r_info gives HV_ERR_INFO where the other calls give HV_ERR_NOT_OPEN.
        EXPECT_EQ(hv_r_info(h, &info), HV_ERR_INFO);
        EXPECT_EQ(hv_r_param(h, &param), HV_ERR_NOT_OPEN);
        EXPECT_EQ(hv_w_param(h, &param), HV_ERR_NOT_OPEN);
        EXPECT_EQ(hv_relay(h, &cmd), HV_ERR_NOT_OPEN);
        EXPECT_EQ(hv_relay(h, &bad_mode), HV_ERR_MODE);
        // Closing a bad handle is not an error.
        EXPECT_EQ(hv_close(h), 0);
    }
    // -1 means the fake saw no write at all.
    EXPECT_EQ(fake_serial_last_write(port, nullptr, 0), -1) << "nothing may be sent";
    EXPECT_EQ(b->request_count, 0);
    for (size_t i = 0; i < sizeof param; ++i)
        ASSERT_EQ(reinterpret_cast<uint8_t *>(&param)[i], 0x5A);

    int h = hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS0");
    ASSERT_EQ(h, 0);
    hv_close(h);
    // After close, the handle is refused the same way and the board gets no new request.
    int before = b->request_count;
    EXPECT_EQ(hv_r_info(h, &info), HV_ERR_INFO); // closed handle
    EXPECT_EQ(hv_r_param(h, &param), HV_ERR_NOT_OPEN);
    EXPECT_EQ(hv_close(h), 0);
    EXPECT_EQ(b->request_count, before);
}

TEST_F(SlotTable, MissingRecordsAreRefusedWithoutAnExchange)
{
    board_model *b = board(1);
    fake_serial_add("/dev/ttyS0", b);
    hv_init();
    int h = hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS0");
    ASSERT_EQ(h, 0);
    int before = b->request_count;
    // Null records fail before anything is sent; the request count stays unchanged.
    EXPECT_EQ(hv_r_info(h, nullptr), HV_ERR_INFO);
    EXPECT_EQ(hv_r_param(h, nullptr), HV_ERR_FAIL);
    EXPECT_EQ(hv_w_param(h, nullptr), HV_ERR_FAIL);
    EXPECT_EQ(hv_relay(h, nullptr), HV_ERR_FAIL);
    // With no array, the device list reports 0 entries.
    EXPECT_EQ(hv_dev_list(nullptr), 0);
    EXPECT_EQ(b->request_count, before);
    hv_close(h);
}

TEST_F(SlotTable, DeinitForgetsTheListAndInitListsAgain)
{
    board_model *b = board(1);
    fake_hid_add(b, L"ONE", 1);
    fake_serial_add("/dev/ttyS0", b);
    hv_init();
    int h = hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS0");
    ASSERT_GE(h, 0);

    hv_deinit(); // closes what was left open, sends nothing
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS0"), HV_ERR_FAIL);
    EXPECT_EQ(hv_open(HV_TRANSPORT_HID, "ONE"), HV_ERR_FAIL);
    // Port 0 is the one opened above; deinit closed it.
    EXPECT_FALSE(fake_serial_is_open(0));

    // After init the list is back, with one serial port counted.
    EXPECT_EQ(hv_init(), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ONE", "/dev/ttyS0"}));
    EXPECT_EQ(hv_open(HV_TRANSPORT_HID, "ONE"), 0);
    // init again while a board is open: it is closed, not leaked
    EXPECT_EQ(hv_init(), 1);
    // Init closed the board still open on "ONE".
    EXPECT_EQ(fake_hid_open_handles(), 0);
}

TEST_F(SlotTable, CallsBeforeInitFindNothingOpen)
{
    hv_param param;
    // Before any hv_init, every slot counts as not open, and close still returns 0.
    EXPECT_EQ(hv_r_param(0, &param), HV_ERR_NOT_OPEN);
    EXPECT_EQ(hv_close(3), 0);
    EXPECT_TRUE(listed().empty());
}

// Names are always NUL-terminated within 32 bytes; a path or port name that
// would not fit is not listed, since it could not be opened again.
TEST_F(SlotTable, LongNamesAndPaths)
{
    board_model *b = board(1);
    // A 40-character serial is cut to 31 characters plus the NUL.
    std::wstring long_serial(40, L'S');
    fake_hid_add(b, long_serial.c_str(), 1);
    int too_long = fake_hid_add(b, L"LONGPATH", 1);
    // A 256-byte path leaves no room for the NUL, so LONGPATH is not listed.
    fake_hid_set_path(too_long, ("/dev/" + std::string(251, 'p')).c_str()); // 256 bytes
    int fits = fake_hid_add(b, L"FITS", 1);
    // A 255-byte path fits with its NUL at index 255.
    fake_hid_set_path(fits, ("/dev/" + std::string(250, 'p')).c_str()); // 255 bytes
    fake_hid_add(b, nullptr, 1); // no serial-number string
    fake_hid_add(b, L"caf\u00e9\u4e2d", 1); // not expressible in the C locale
    // A 31-byte port name fits; the 32-byte one on the next line does not.
    fake_serial_add(("/dev/" + std::string(26, 't')).c_str(), b); // 31 bytes
    fake_serial_add(("/dev/" + std::string(27, 't')).c_str(), b); // 32 bytes

    EXPECT_EQ(hv_init(), 1);
    std::vector<std::string> names = listed();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], std::string(31, 'S'));
    EXPECT_EQ(names[1], "FITS");
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(names[3], "caf??");
    EXPECT_EQ(names[4], "/dev/" + std::string(26, 't'));
    // Slot 1 holds FITS, whose path fills the buffer up to its last byte.
    EXPECT_EQ(hv_table.slots[1].path[255], '\0');
    int h = hv_open(HV_TRANSPORT_HID, "FITS");
    // FITS is at 1 because LONGPATH, added before it, took no slot.
    EXPECT_EQ(h, 1);
    hv_close(h);
    h = hv_open(HV_TRANSPORT_HID, std::string(31, 'S').c_str());
    EXPECT_EQ(h, 0);
    hv_close(h);
}

} // namespace
