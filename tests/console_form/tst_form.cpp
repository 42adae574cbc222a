// The console's form applied to a plain QWidget: the object tree, the layout
// tree, the properties the form sets, the keyboard focus order and the texts
// that retranslateUi sets and restores.

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>
#include <memory>

#include "hv_build_settings.h"
#include "qlanguagecombobox.h"
#include "ui_widget.h"

namespace {

// Every named object of the form but the window: name, class, QObject parent.
// Layouts installed on a widget have that widget as parent, nested layouts
// the layout they sit in; the tab pages end up under the tab widget's stack.
struct ObjectRow {
    // Each name is looked up anywhere under the window and must be unique there;
    // FormFixture::object returns null otherwise.
    const char *name;
    // This is compared with metaObject()->className(), so a subclass such as QLanguageComboBox
    // must be listed under its own class name, not its base class.
    const char *cls;
    const char *parent;
};

// objectTree requires every name in this table to occur once; layoutSpacingAndMargins walks the
// same rows and picks out the 28 layouts.
const ObjectRow kObjects[] = {
    {"verticalLayout_3", "QVBoxLayout", "Widget"},
    {"horizontalLayout_4", "QHBoxLayout", "verticalLayout_3"},
    {"horizontalLayout", "QHBoxLayout", "horizontalLayout_4"},
    {"label_2", "QLabel", "Widget"},
    {"comboBox_language", "QLanguageComboBox", "Widget"},
    {"horizontalLayout_2", "QHBoxLayout", "horizontalLayout_4"},
    {"label_21", "QLabel", "Widget"},
    {"label_ver", "QLabel", "Widget"},
    {"horizontalLayout_3", "QHBoxLayout", "horizontalLayout_4"},
    {"label_18", "QLabel", "Widget"},
    {"label_17", "QLabel", "Widget"},
    {"horizontalLayout_6", "QHBoxLayout", "verticalLayout_3"},
    {"verticalLayout", "QVBoxLayout", "horizontalLayout_6"},
    {"label_9", "QLabel", "Widget"},
    {"comboBox_device", "QComboBox", "Widget"},
    {"pushButton_search", "QPushButton", "Widget"},
    {"listWidget_device", "QListWidget", "Widget"},
    {"verticalLayout_2", "QVBoxLayout", "horizontalLayout_6"},
    {"tabWidget", "QTabWidget", "Widget"},
    {"tab_test", "QWidget", "qt_tabwidget_stackedwidget"},
    {"verticalLayout_7", "QVBoxLayout", "tab_test"},
    {"verticalLayout_6", "QVBoxLayout", "verticalLayout_7"},
    {"horizontalLayout_11", "QHBoxLayout", "verticalLayout_6"},
    {"gridLayout_9", "QGridLayout", "horizontalLayout_11"},
    {"label_3", "QLabel", "tab_test"},
    {"label_7", "QLabel", "tab_test"},
    {"comboBox_command", "QComboBox", "tab_test"},
    {"label", "QLabel", "tab_test"},
    {"pushButton_relay", "QPushButton", "tab_test"},
    {"comboBox_relay", "QComboBox", "tab_test"},
    {"label_4", "QLabel", "tab_test"},
    {"horizontalLayout_10", "QHBoxLayout", "gridLayout_9"},
    {"lineEdit_relay_pwd", "QLineEdit", "tab_test"},
    {"label_5", "QLabel", "tab_test"},
    {"horizontalLayout_9", "QHBoxLayout", "gridLayout_9"},
    {"lineEdit_delay", "QLineEdit", "tab_test"},
    {"label_6", "QLabel", "tab_test"},
    {"label_8", "QLabel", "tab_test"},
    {"comboBox_on", "QComboBox", "tab_test"},
    {"verticalLayout_5", "QVBoxLayout", "verticalLayout_7"},
    {"gridLayout_10", "QGridLayout", "verticalLayout_5"},
    {"pushButton_relay_all_on", "QPushButton", "tab_test"},
    {"pushButton_relay_all_off", "QPushButton", "tab_test"},
    {"checkBox_relay_2", "QCheckBox", "tab_test"},
    {"checkBox_relay_3", "QCheckBox", "tab_test"},
    {"checkBox_relay_0", "QCheckBox", "tab_test"},
    {"checkBox_relay_1", "QCheckBox", "tab_test"},
    {"checkBox_relay_6", "QCheckBox", "tab_test"},
    {"checkBox_relay_7", "QCheckBox", "tab_test"},
    {"checkBox_relay_5", "QCheckBox", "tab_test"},
    {"checkBox_relay_4", "QCheckBox", "tab_test"},
    {"tab_config", "QWidget", "qt_tabwidget_stackedwidget"},
    {"verticalLayout_4", "QVBoxLayout", "tab_config"},
    {"groupBox_info", "QGroupBox", "tab_config"},
    {"gridLayout_5", "QGridLayout", "groupBox_info"},
    {"label_model", "QLabel", "groupBox_info"},
    {"label_sw_ver", "QLabel", "groupBox_info"},
    {"label_factory_status_10", "QLabel", "groupBox_info"},
    {"label_factory_status_3", "QLabel", "groupBox_info"},
    {"label_sn", "QLabel", "groupBox_info"},
    {"label_factory_status_9", "QLabel", "groupBox_info"},
    {"label_factory_status_11", "QLabel", "groupBox_info"},
    {"label_hw_ver", "QLabel", "groupBox_info"},
    {"horizontalLayout_8", "QHBoxLayout", "verticalLayout_4"},
    {"groupBox_eth", "QGroupBox", "tab_config"},
    {"gridLayout_3", "QGridLayout", "groupBox_eth"},
    {"label_f_status_10", "QLabel", "groupBox_eth"},
    {"label_f_status_6", "QLabel", "groupBox_eth"},
    {"comboBox_dhcp", "QComboBox", "groupBox_eth"},
    {"label_f_status_5", "QLabel", "groupBox_eth"},
    {"label_f_status_11", "QLabel", "groupBox_eth"},
    {"lineEdit_ip", "QLineEdit", "groupBox_eth"},
    {"label_f_status_7", "QLabel", "groupBox_eth"},
    {"label_f_status_8", "QLabel", "groupBox_eth"},
    {"lineEdit_gateway", "QLineEdit", "groupBox_eth"},
    {"lineEdit_netmask", "QLineEdit", "groupBox_eth"},
    {"lineEdit_dns", "QLineEdit", "groupBox_eth"},
    {"lineEdit_mac", "QLineEdit", "groupBox_eth"},
    {"label_f_status_9", "QLabel", "groupBox_eth"},
    {"lineEdit_router_ssid", "QLineEdit", "groupBox_eth"},
    {"label_f_status_16", "QLabel", "groupBox_eth"},
    {"lineEdit_router_pwd", "QLineEdit", "groupBox_eth"},
    {"groupBox_web_password", "QGroupBox", "tab_config"},
    {"gridLayout_4", "QGridLayout", "groupBox_web_password"},
    {"lineEdit_web_password", "QLineEdit", "groupBox_web_password"},
    {"horizontalLayout_7", "QHBoxLayout", "verticalLayout_4"},
    {"groupBox_4", "QGroupBox", "tab_config"},
    {"gridLayout", "QGridLayout", "groupBox_4"},
    {"label_f_status_12", "QLabel", "groupBox_4"},
    {"comboBox_rs485_baudrate", "QComboBox", "groupBox_4"},
    {"label_f_status_13", "QLabel", "groupBox_4"},
    {"comboBox_rs485_databits", "QComboBox", "groupBox_4"},
    {"label_f_status_14", "QLabel", "groupBox_4"},
    {"comboBox_rs485_stopbits", "QComboBox", "groupBox_4"},
    {"label_f_status_15", "QLabel", "groupBox_4"},
    {"comboBox_rs485_parity", "QComboBox", "groupBox_4"},
    {"groupBox_can", "QGroupBox", "tab_config"},
    {"gridLayout_2", "QGridLayout", "groupBox_can"},
    {"label_f_status_18", "QLabel", "groupBox_can"},
    {"comboBox_can_baudrate", "QComboBox", "groupBox_can"},
    {"label_f_status_19", "QLabel", "groupBox_can"},
    {"lineEdit_can_id", "QLineEdit", "groupBox_can"},
    {"groupBox_server", "QGroupBox", "tab_config"},
    {"gridLayout_6", "QGridLayout", "groupBox_server"},
    {"label_f_status_21", "QLabel", "groupBox_server"},
    {"lineEdit_udp_server", "QLineEdit", "groupBox_server"},
    {"label_f_status_24", "QLabel", "groupBox_server"},
    {"lineEdit_tcp_server", "QLineEdit", "groupBox_server"},
    {"label_f_status_26", "QLabel", "groupBox_server"},
    {"lineEdit_mqtt_server", "QLineEdit", "groupBox_server"},
    {"label_f_status_22", "QLabel", "groupBox_server"},
    {"lineEdit_udp_port", "QLineEdit", "groupBox_server"},
    {"label_f_status_23", "QLabel", "groupBox_server"},
    {"lineEdit_tcp_port", "QLineEdit", "groupBox_server"},
    {"label_f_status_25", "QLabel", "groupBox_server"},
    {"lineEdit_mqtt_port", "QLineEdit", "groupBox_server"},
    {"groupBox_relay", "QGroupBox", "tab_config"},
    {"gridLayout_7", "QGridLayout", "groupBox_relay"},
    {"label_f_status_27", "QLabel", "groupBox_relay"},
    {"lineEdit_password", "QLineEdit", "groupBox_relay"},
    {"label_f_status_40", "QLabel", "groupBox_relay"},
    {"label_f_status_30", "QLabel", "groupBox_relay"},
    {"comboBox_power_failure_recovery", "QComboBox", "groupBox_relay"},
    {"label_f_status_28", "QLabel", "groupBox_relay"},
    {"lineEdit_keep_alive", "QLineEdit", "groupBox_relay"},
    {"label_f_status_39", "QLabel", "groupBox_relay"},
    {"label_f_status_38", "QLabel", "groupBox_relay"},
    {"lineEdit_mementary_100ms", "QLineEdit", "groupBox_relay"},
    {"label_f_status_41", "QLabel", "groupBox_relay"},
    {"groupBox_key_type", "QGroupBox", "tab_config"},
    {"gridLayout_8", "QGridLayout", "groupBox_key_type"},
    {"label_f_status_29", "QLabel", "groupBox_key_type"},
    {"label_f_status_32", "QLabel", "groupBox_key_type"},
    {"label_f_status_31", "QLabel", "groupBox_key_type"},
    {"label_f_status_33", "QLabel", "groupBox_key_type"},
    {"comboBox_key0_type", "QComboBox", "groupBox_key_type"},
    {"label_f_status_35", "QLabel", "groupBox_key_type"},
    {"label_f_status_34", "QLabel", "groupBox_key_type"},
    {"label_f_status_36", "QLabel", "groupBox_key_type"},
    {"label_f_status_37", "QLabel", "groupBox_key_type"},
    {"comboBox_key1_type", "QComboBox", "groupBox_key_type"},
    {"comboBox_key2_type", "QComboBox", "groupBox_key_type"},
    {"comboBox_key3_type", "QComboBox", "groupBox_key_type"},
    {"comboBox_key4_type", "QComboBox", "groupBox_key_type"},
    {"comboBox_key5_type", "QComboBox", "groupBox_key_type"},
    {"comboBox_key6_type", "QComboBox", "groupBox_key_type"},
    {"comboBox_key7_type", "QComboBox", "groupBox_key_type"},
    {"horizontalLayout_5", "QHBoxLayout", "verticalLayout_4"},
    {"pushButton_r_param", "QPushButton", "tab_config"},
    {"pushButton_w_param", "QPushButton", "tab_config"},
    {"plainTextEdit_result", "QPlainTextEdit", "Widget"},
};

// Items of each layout in order: a widget or layout by name, "h" for a
// horizontal spacer, "v WxH" for a vertical one; grid items carry "@row,col".
const struct {
    // The layout name doubles as the data tag, which layoutTree passes to FormFixture::get.
    const char *layout;
    // This holds the items in itemAt order, space separated, exactly as describeItem renders them,
    // so the whole string is compared at once.
    const char *items;
} kLayouts[] = {
    {"verticalLayout_3", "horizontalLayout_4 horizontalLayout_6"},
    {"horizontalLayout_4", "horizontalLayout h horizontalLayout_2 h horizontalLayout_3"},
    {"horizontalLayout", "label_2 comboBox_language"},
    {"horizontalLayout_2", "label_21 label_ver"},
    {"horizontalLayout_3", "label_18 label_17"},
    {"horizontalLayout_6", "verticalLayout verticalLayout_2"},
    {"verticalLayout", "label_9 comboBox_device pushButton_search listWidget_device"},
    {"verticalLayout_2", "tabWidget plainTextEdit_result"},
    {"verticalLayout_7", "verticalLayout_6 verticalLayout_5"},
    {"verticalLayout_6", "horizontalLayout_11 v20x315"},
    {"horizontalLayout_11", "h gridLayout_9 h"},
    {"gridLayout_9", "label_3@3,0 label_7@0,0 comboBox_command@0,1 label@2,0 pushButton_relay@5,1 "
                     "comboBox_relay@2,1 label_4@1,0 horizontalLayout_10@1,1 horizontalLayout_9@3,1 "
                     "label_8@4,0 comboBox_on@4,1"},
    {"horizontalLayout_10", "lineEdit_relay_pwd label_5"},
    {"horizontalLayout_9", "lineEdit_delay label_6"},
    {"verticalLayout_5", "gridLayout_10 v699x17"},
    {"gridLayout_10", "pushButton_relay_all_on@0,0 pushButton_relay_all_off@0,1 checkBox_relay_2@1,2 "
                      "checkBox_relay_3@1,3 checkBox_relay_0@1,0 checkBox_relay_1@1,1 checkBox_relay_6@1,6 "
                      "checkBox_relay_7@1,7 checkBox_relay_5@1,5 checkBox_relay_4@1,4"},
    {"verticalLayout_4", "groupBox_info horizontalLayout_8 horizontalLayout_7 groupBox_server "
                         "groupBox_relay groupBox_key_type horizontalLayout_5"},
    {"gridLayout_5", "label_model@0,1 label_sw_ver@1,3 label_factory_status_10@1,2 label_factory_status_3@0,0 "
                     "label_sn@1,1 label_factory_status_9@1,0 label_factory_status_11@0,2 label_hw_ver@0,3"},
    {"horizontalLayout_8", "groupBox_eth groupBox_web_password"},
    {"gridLayout_3", "label_f_status_10@5,0 label_f_status_6@1,2 comboBox_dhcp@0,1 label_f_status_5@1,0 "
                     "label_f_status_11@0,0 lineEdit_ip@1,1 label_f_status_7@2,0 label_f_status_8@2,2 "
                     "lineEdit_gateway@2,1 lineEdit_netmask@1,3 lineEdit_dns@2,3 lineEdit_mac@3,1 "
                     "label_f_status_9@3,0 lineEdit_router_ssid@5,1 label_f_status_16@5,2 lineEdit_router_pwd@5,3"},
    {"gridLayout_4", "lineEdit_web_password@0,0"},
    {"horizontalLayout_7", "groupBox_4 groupBox_can"},
    {"gridLayout", "label_f_status_12@0,0 comboBox_rs485_baudrate@0,1 label_f_status_13@0,2 "
                   "comboBox_rs485_databits@0,3 label_f_status_14@1,0 comboBox_rs485_stopbits@1,1 "
                   "label_f_status_15@1,2 comboBox_rs485_parity@1,3"},
    {"gridLayout_2", "label_f_status_18@0,0 comboBox_can_baudrate@0,1 label_f_status_19@1,0 lineEdit_can_id@1,1"},
    {"gridLayout_6", "label_f_status_21@0,0 lineEdit_udp_server@0,1 label_f_status_24@0,2 lineEdit_tcp_server@0,3 "
                     "label_f_status_26@0,4 lineEdit_mqtt_server@0,5 label_f_status_22@1,0 lineEdit_udp_port@1,1 "
                     "label_f_status_23@1,2 lineEdit_tcp_port@1,3 label_f_status_25@1,4 lineEdit_mqtt_port@1,5"},
    {"gridLayout_7", "label_f_status_27@0,0 lineEdit_password@0,1 label_f_status_40@0,2 label_f_status_30@0,3 "
                     "comboBox_power_failure_recovery@0,4 label_f_status_28@1,0 lineEdit_keep_alive@1,1 "
                     "label_f_status_39@1,2 label_f_status_38@1,3 lineEdit_mementary_100ms@1,4 label_f_status_41@1,5"},
    {"gridLayout_8", "label_f_status_29@0,0 label_f_status_32@0,2 label_f_status_31@0,1 label_f_status_33@0,3 "
                     "comboBox_key0_type@1,0 label_f_status_35@0,5 label_f_status_34@0,4 label_f_status_36@0,6 "
                     "label_f_status_37@0,7 comboBox_key1_type@1,1 comboBox_key2_type@1,2 comboBox_key3_type@1,3 "
                     "comboBox_key4_type@1,4 comboBox_key5_type@1,5 comboBox_key6_type@1,6 comboBox_key7_type@1,7"},
    {"horizontalLayout_5", "h pushButton_r_param h pushButton_w_param h"},
};

// Layouts installed directly on a widget; all others are nested.
const char *const kInstalledLayouts[] = {"verticalLayout_3", "verticalLayout_7", "verticalLayout_4",
                                         "gridLayout_5", "gridLayout_3", "gridLayout_4", "gridLayout",
                                         "gridLayout_2", "gridLayout_6", "gridLayout_7", "gridLayout_8"};

// Widgets that take the keyboard focus, in the form's order, per tab.
const char *const kFocusTop[] = {"comboBox_language", "comboBox_device", "pushButton_search",
                                 "listWidget_device", "qt_tabwidget_tabbar"};
// This lists the Test tab's focusable widgets in the order they appear in kObjects, labels left
// out.
const char *const kFocusTest[] = {
    "comboBox_command", "pushButton_relay", "comboBox_relay", "lineEdit_relay_pwd", "lineEdit_delay",
    "comboBox_on", "pushButton_relay_all_on", "pushButton_relay_all_off", "checkBox_relay_2",
    "checkBox_relay_3", "checkBox_relay_0", "checkBox_relay_1", "checkBox_relay_6", "checkBox_relay_7",
    "checkBox_relay_5", "checkBox_relay_4"};
// These are the Config tab's focusable widgets; focusOrder_data appends them after kFocusTop, and
// the log pane comes last.
const char *const kFocusConfig[] = {
    "comboBox_dhcp", "lineEdit_ip", "lineEdit_gateway", "lineEdit_netmask", "lineEdit_dns", "lineEdit_mac",
    "lineEdit_router_ssid", "lineEdit_router_pwd", "lineEdit_web_password", "comboBox_rs485_baudrate",
    "comboBox_rs485_databits", "comboBox_rs485_stopbits", "comboBox_rs485_parity", "comboBox_can_baudrate",
    "lineEdit_can_id", "lineEdit_udp_server", "lineEdit_tcp_server", "lineEdit_mqtt_server",
    "lineEdit_udp_port", "lineEdit_tcp_port", "lineEdit_mqtt_port", "lineEdit_password",
    "comboBox_power_failure_recovery", "lineEdit_keep_alive", "lineEdit_mementary_100ms",
    "comboBox_key0_type", "comboBox_key1_type", "comboBox_key2_type", "comboBox_key3_type",
    "comboBox_key4_type", "comboBox_key5_type", "comboBox_key6_type", "comboBox_key7_type",
    "pushButton_r_param", "pushButton_w_param"};

// All eight key type boxes share this item list; texts_data compares each box against it.
const char kKeyItems[] = "Follow|Momentary|Self-Lock";

// Texts after retranslateUi: object -> text. Combo boxes give their items
// joined by '|', tab pages the title of their tab, "Widget" the window title.
const struct {
    // For a tab page this is the page's object name, but text() reads the title of its tab, not a
    // property of the page.
    const char *object;
    // The value is a QString so the table can hold the build-setting macros as well as literals;
    // an empty entry means the form sets an empty text, which textsGoThroughLookup expects to stay
    // unmarked.
    QString text;
} kTexts[] = {
    {"Widget", "Halvern-Tech Relay"},
    {"label_2", "Language"},
    {"label_21", "Version"},
    {"label_ver", "V1.0"},
    {"label_18", "Support:"},
    {"label_17", HV_SUPPORT_EMAIL},
    {"label_9", "When the computer has multiple network cards,\nyou need to select the correct network card."},
    {"pushButton_search", "Search Device"},
    {"label_3", "Delay(Second)"},
    {"label_7", "Command"},
    {"comboBox_command", "read relay status|write relay|relay delay|relay jog"},
    {"label", "Relay"},
    {"pushButton_relay", "Run"},
    {"comboBox_relay", "1|2|3|4|5|6|7|8"},
    {"label_4", "Relay password"},
    {"lineEdit_relay_pwd", HV_FACTORY_RELAY_PASSWORD},
    {"label_5", "(4digital)"},
    {"lineEdit_delay", "5"},
    {"label_6", "(max:65535)"},
    {"label_8", "Status"},
    {"comboBox_on", "Off|On"},
    {"pushButton_relay_all_on", "All On"},
    {"pushButton_relay_all_off", "All Off"},
    {"checkBox_relay_0", "Relay1"},
    {"checkBox_relay_1", "Relay2"},
    {"checkBox_relay_2", "Relay3"},
    {"checkBox_relay_3", "Relay4"},
    {"checkBox_relay_4", "Relay5"},
    {"checkBox_relay_5", "Relay6"},
    {"checkBox_relay_6", "Relay7"},
    {"checkBox_relay_7", "Relay8"},
    {"tab_test", "Test"},
    {"groupBox_info", "Info"},
    {"label_model", ""},
    {"label_sw_ver", ""},
    {"label_factory_status_10", "sw_ver"},
    {"label_factory_status_3", "model"},
    {"label_sn", ""},
    {"label_factory_status_9", "sn"},
    {"label_factory_status_11", "hw_ver"},
    {"label_hw_ver", ""},
    {"groupBox_eth", "Ethernet"},
    {"label_f_status_10", "Router SSID"},
    {"label_f_status_6", "Netmask"},
    {"comboBox_dhcp", "No|Yes"},
    {"label_f_status_5", "IP"},
    {"label_f_status_11", "DHCP"},
    {"lineEdit_ip", "192.168.1.100"},
    {"label_f_status_7", "Gateway"},
    {"label_f_status_8", "DNS"},
    {"lineEdit_gateway", "192.168.1.1"},
    {"lineEdit_netmask", "255.255.255.0"},
    {"lineEdit_dns", "192.168.1.1"},
    {"lineEdit_mac", HV_MAC_PREFIX ":00:00:00"},
    {"label_f_status_9", "MAC"},
    {"lineEdit_router_ssid", ""},
    {"label_f_status_16", "Router Password"},
    {"lineEdit_router_pwd", ""},
    {"groupBox_web_password", "Web Password"},
    {"lineEdit_web_password", HV_FACTORY_WEB_PASSWORD},
    {"groupBox_4", "RS485"},
    {"label_f_status_12", "Baudrate"},
    {"comboBox_rs485_baudrate", "1200bps|2400bps|4800bps|9600bps|19200bps|38400bps|57600bps|115200bps"},
    {"label_f_status_13", "Databits"},
    {"comboBox_rs485_databits", "8bit"},
    {"label_f_status_14", "Stopbits"},
    {"comboBox_rs485_stopbits", "1bit|2bit"},
    {"label_f_status_15", "Parity"},
    {"comboBox_rs485_parity", "None|Odd|Even"},
    {"groupBox_can", "CAN"},
    {"label_f_status_18", "Baudrate"},
    {"comboBox_can_baudrate",
     "5Kbps|10Kbps|20Kbps|25Kbps|50Kbps|100Kbps|125Kbps|200Kbps|250Kbps|500Kbps|800Kbps|888Kbps|1Mbps"},
    {"label_f_status_19", "ID"},
    {"lineEdit_can_id", "1"},
    {"groupBox_server", "Server"},
    {"label_f_status_21", "UDP Server"},
    {"lineEdit_udp_server", "192.168.1.9"},
    {"label_f_status_24", "TCP Server"},
    {"lineEdit_tcp_server", "192.168.1.9"},
    {"label_f_status_26", "WIFI UDP Server"},
    {"lineEdit_mqtt_server", "192.168.1.9"},
    {"label_f_status_22", "UDP Port"},
    {"lineEdit_udp_port", "60000"},
    {"label_f_status_23", "TCP Port"},
    {"lineEdit_tcp_port", "60000"},
    {"label_f_status_25", "WIFI UDP Port"},
    {"lineEdit_mqtt_port", "60000"},
    {"groupBox_relay", "Relay"},
    {"label_f_status_27", "Relay Password"},
    {"lineEdit_password", HV_FACTORY_RELAY_PASSWORD},
    {"label_f_status_40", "0~9999"},
    {"label_f_status_30", "Power Failure Recovery"},
    {"comboBox_power_failure_recovery", "No|Yes"},
    {"label_f_status_28", "Keep Alive"},
    {"lineEdit_keep_alive", "30"},
    {"label_f_status_39", "1~120 second(0 close)"},
    {"label_f_status_38", "Momentary Time"},
    {"lineEdit_mementary_100ms", "5"},
    {"label_f_status_41", "1~255(1=100ms)"},
    {"groupBox_key_type", "Key Type"},
    {"label_f_status_29", "Key1"},
    {"label_f_status_31", "Key2"},
    {"label_f_status_32", "Key3"},
    {"label_f_status_33", "Key4"},
    {"label_f_status_34", "Key5"},
    {"label_f_status_35", "Key6"},
    {"label_f_status_36", "Key7"},
    {"label_f_status_37", "Key8"},
    {"comboBox_key0_type", kKeyItems},
    {"comboBox_key1_type", kKeyItems},
    {"comboBox_key2_type", kKeyItems},
    {"comboBox_key3_type", kKeyItems},
    {"comboBox_key4_type", kKeyItems},
    {"comboBox_key5_type", kKeyItems},
    {"comboBox_key6_type", kKeyItems},
    {"comboBox_key7_type", kKeyItems},
    {"pushButton_r_param", "Read Config"},
    {"pushButton_w_param", "Write Config"},
    {"tab_config", "Config"},
};

// Marks every text it is asked for, so a test can see which texts went
// through the lookup and with which context.
class MarkingTranslator : public QTranslator
{
public:
    // Returning a null QString means no translation, so any other lookup falls back to the source
    // text; only the Widget context without disambiguation and without a plural count (n == -1)
    // gets marked, for example "Run" becomes "<Run>".
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "Widget") != 0 || disambiguation || n != -1)
            return QString();
        return QLatin1Char('<') + QString::fromUtf8(source) + QLatin1Char('>');
    }
    // A QTranslator with no file loaded reports itself empty; this override reports non-empty,
    // since it answers lookups without a file.
    bool isEmpty() const override { return false; }
};

// Every test builds a fresh fixture, and setupUi runs in the constructor, so each test starts from
// the form exactly as it is set up.
class FormFixture
{
public:
    FormFixture()
    {
        ui.setupUi(&window);
    }
    QObject *object(const QString &name)
    {
        // findChildren never returns the object it is called on, so the window's own name has to
        // be handled here.
        if (name == QLatin1String("Widget"))
            return &window;
        // Layouts and the tab bar too: search everything below the window.
        const auto all = window.findChildren<QObject *>(name);
        // A name that matches more than one object yields null, just like a missing one, so a
        // duplicate name fails the caller's check instead of silently picking one.
        return all.size() == 1 ? all.first() : nullptr;
    }
    template <typename T>
    T *get(const char *name)
    {
        // The result is null both for a missing name and for an object of another type, so one
        // QVERIFY covers both cases.
        return qobject_cast<T *>(object(QLatin1String(name)));
    }
    // What the form shows for an object, in the notation of kTexts.
    QString text(const QString &name)
    {
        // Neither "<missing>" nor "<no text>" equals any kTexts entry, so either one fails the
        // comparison and names the reason.
        QObject *o = object(name);
        if (!o)
            return QStringLiteral("<missing>");
        if (o == &window)
            return window.windowTitle();
        // The tab pages are plain QWidgets with no text of their own, so they are checked by name
        // before any of the casts below.
        if (name == QLatin1String("tab_test") || name == QLatin1String("tab_config"))
            return ui.tabWidget->tabText(ui.tabWidget->indexOf(static_cast<QWidget *>(o)));
        // QCheckBox and QPushButton are both handled by the QAbstractButton branch.
        if (auto *l = qobject_cast<QLabel *>(o))
            return l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            return b->text();
        if (auto *e = qobject_cast<QLineEdit *>(o))
            return e->text();
        if (auto *g = qobject_cast<QGroupBox *>(o))
            return g->title();
        // Items are joined with '|', for example "Off|On", the same notation kTexts uses.
        if (auto *c = qobject_cast<QComboBox *>(o)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            return items.join(QLatin1Char('|'));
        }
        return QStringLiteral("<no text>");
    }

    // The window is declared before ui, so it exists when the constructor calls setupUi on it.
    QWidget window;
    // The members of ui point at children of window, so they stay valid only as long as the
    // fixture lives.
    Ui::Widget ui;
};

// `grid` is null for box layouts, so only grid items get the "@row,col" suffix; `index` is the
// itemAt index, which getItemPosition also takes.
QString describeItem(QLayoutItem *item, QGridLayout *grid, int index)
{
    QString s;
    if (QSpacerItem *sp = item->spacerItem()) {
        const QSizePolicy pol = sp->sizePolicy();
        const QSize hint = sp->sizeHint();
        // "h" is only written for an Expanding by Minimum spacer whose hint is 40x20; a horizontal
        // spacer of any other size falls through to "odd-spacer" and fails the comparison.
        if (pol.horizontalPolicy() == QSizePolicy::Expanding && pol.verticalPolicy() == QSizePolicy::Minimum
            && hint == QSize(40, 20))
            s = QStringLiteral("h");
        else if (pol.horizontalPolicy() == QSizePolicy::Minimum && pol.verticalPolicy() == QSizePolicy::Expanding)
            s = QStringLiteral("v%1x%2").arg(hint.width()).arg(hint.height());
        else
            s = QStringLiteral("odd-spacer");
    } else if (item->widget()) {
        s = item->widget()->objectName();
    } else if (item->layout()) {
        s = item->layout()->objectName();
    }
    if (grid) {
        int row, col, rowSpan, colSpan;
        grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
        s += QStringLiteral("@%1,%2").arg(row).arg(col);
        // No kLayouts entry contains "span", so any item spanning more than one cell fails
        // layoutTree.
        if (rowSpan != 1 || colSpan != 1)
            s += QStringLiteral("span");
    }
    return s;
}

} // namespace

// Qt Test runs the private slots in declaration order, and each slot whose name ends in _data
// feeds rows to the slot of the same name without that suffix.
class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void objectTree();
    void layoutTree_data();
    void layoutTree();
    void layoutSpacingAndMargins();
    void stretchFactors();
    void windowAfterSetup();
    void lineEditProperties_data();
    void lineEditProperties();
    void typedTextIsCut_data();
    void typedTextIsCut();
    void labelInteraction();
    void runButton();
    void focusOrder_data();
    void focusOrder();
    void texts_data();
    void texts();
    void textsGoThroughLookup();
    void retranslateRestoresDefaults();
};

// This checks each table row's class and parent, then that nothing named exists outside the table,
// then the kind counts and the ui members.
void TestForm::objectTree()
{
    FormFixture f;
    QCOMPARE(f.window.objectName(), QStringLiteral("Widget"));

    QSet<QString> expected;
    for (const ObjectRow &row : kObjects) {
        const QString name = QLatin1String(row.name);
        QVERIFY2(!expected.contains(name), row.name);
        expected.insert(name);
        QObject *o = f.object(name);
        QVERIFY2(o, row.name);
        // The exact class name is compared, not qobject_cast, so a widget made from a base class
        // instead of its subclass fails here.
        QCOMPARE(QString::fromLatin1(o->metaObject()->className()), QString::fromLatin1(row.cls));
        QVERIFY2(o->parent(), row.name);
        QCOMPARE(o->parent()->objectName(), QString::fromLatin1(row.parent));
    }
    // The window plus every row: 28 layouts and 123 widgets.
    QCOMPARE(expected.size() + 1, 152);

    // Nothing named beyond the table. Qt's own children are named qt_*, but
    // for the tab bar's scroll buttons.
    QSet<QString> named;
    for (QObject *o : f.window.findChildren<QObject *>()) {
        const QString n = o->objectName();
        // Unnamed objects and Qt's own qt_ children are skipped, as are the children of the tab
        // bar, whose scroll buttons carry names without the qt_ prefix.
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")) && !qobject_cast<QTabBar *>(o->parent()))
            named.insert(n);
    }
    // On failure the message lists the names found beyond the table; names missing from the form
    // were already caught by the loop above.
    QVERIFY2(named == expected, qPrintable((named - expected).values().join(QLatin1Char(' '))));

    int layouts = 0, grids = 0, hboxes = 0, vboxes = 0, widgets = 0;
    for (const ObjectRow &row : kObjects) {
        QObject *o = f.object(QLatin1String(row.name));
        // Every row that is not a layout counts as a widget, including the two tab pages.
        if (qobject_cast<QLayout *>(o)) {
            ++layouts;
            grids += qobject_cast<QGridLayout *>(o) != nullptr;
            hboxes += qobject_cast<QHBoxLayout *>(o) != nullptr;
            vboxes += qobject_cast<QVBoxLayout *>(o) != nullptr;
        } else {
            ++widgets;
        }
    }
    // The 28 layouts are the 11 horizontal boxes, 7 vertical boxes and 10 grids checked below, and
    // they sum exactly.
    QCOMPARE(layouts, 28);
    QCOMPARE(hboxes, 11);
    QCOMPARE(vboxes, 7);
    QCOMPARE(grids, 10);
    QCOMPARE(widgets, 123);

    // The form's members point at the named objects.
    QCOMPARE(f.ui.comboBox_language, f.get<QLanguageComboBox>("comboBox_language"));
    // Tab 0 must be the Test page and tab 1 the Config page; focusOrder and text() rely on these
    // indexes.
    QCOMPARE(f.ui.tab_test, f.ui.tabWidget->widget(0));
    QCOMPARE(f.ui.tab_config, f.ui.tabWidget->widget(1));
}

void TestForm::layoutTree_data()
{
    // The only column is the expected item string; the layout itself comes from the row tag.
    QTest::addColumn<QString>("items");
    for (const auto &l : kLayouts)
        QTest::newRow(l.layout) << QString::fromLatin1(l.items);
}

void TestForm::layoutTree()
{
    FormFixture f;
    // The data tag is the layout's object name, so the lookup needs no extra column.
    QLayout *layout = f.get<QLayout>(QTest::currentDataTag());
    QVERIFY(layout);
    QFETCH(QString, items);
    auto *grid = qobject_cast<QGridLayout *>(layout);
    QStringList got;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // Every item must have no alignment of its own; an aligned item would size and place
        // itself differently in its cell.
        QCOMPARE(item->alignment(), Qt::Alignment());
        got << describeItem(item, grid, i);
    }
    // Comparing the joined string checks the order and the count of items in one step.
    QCOMPARE(got.join(QLatin1Char(' ')), items);
}

void TestForm::layoutSpacingAndMargins()
{
    FormFixture f;
    QSet<QString> installed;
    // A name in this set must have margins of 11 and be its widget's top-level layout; every other
    // layout must have 0 and be nested.
    for (const char *n : kInstalledLayouts)
        installed.insert(QLatin1String(n));
    int seen = 0;
    for (const ObjectRow &row : kObjects) {
        // get returns null for widget rows, so only the 28 layout rows are checked.
        auto *layout = f.get<QLayout>(row.name);
        if (!layout)
            continue;
        ++seen;
        // A grid layout has separate horizontal and vertical spacings, so both are checked; a box
        // layout has a single spacing.
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            QCOMPARE(grid->horizontalSpacing(), 6);
            QCOMPARE(grid->verticalSpacing(), 6);
        } else {
            QCOMPARE(layout->spacing(), 6);
        }
        const bool onWidget = installed.contains(QLatin1String(row.name));
        // A layout counts as installed only when its parent widget's layout() is this very layout,
        // which tells it apart from a nested one whose parentWidget is also set.
        QCOMPARE(layout->parentWidget() && layout->parentWidget()->layout() == layout, onWidget);
        const int m = onWidget ? 11 : 0;
        QCOMPARE(layout->contentsMargins(), QMargins(m, m, m, m));
    }
    // Seeing 28 proves the loop reached every layout counted in objectTree.
    QCOMPARE(seen, 28);
}

void TestForm::stretchFactors()
{
    FormFixture f;
    // findChildren returns both horizontal and vertical boxes, nested ones included, and grids are
    // left out.
    for (QBoxLayout *box : f.window.findChildren<QBoxLayout *>()) {
        for (int i = 0; i < box->count(); ++i) {
            int want = 0;
            // In horizontalLayout_6 the device column gets stretch 2 and the tab column 8; in
            // verticalLayout_2 the tab widget gets 10 and the log 1; every other box item must
            // have 0.
            if (box == f.ui.horizontalLayout_6)
                want = i == 0 ? 2 : 8;
            else if (box == f.ui.verticalLayout_2)
                want = i == 0 ? 10 : 1;
            QVERIFY2(box->stretch(i) == want, qPrintable(box->objectName()));
        }
    }
}

void TestForm::windowAfterSetup()
{
    FormFixture f;
    // The window size is set by setupUi, while the minimum and maximum stay at Qt's defaults.
    QCOMPARE(f.window.size(), QSize(1026, 814));
    QCOMPARE(f.window.minimumSize(), QSize(0, 0));
    QCOMPARE(f.window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(f.ui.tabWidget->count(), 2);
    QCOMPARE(f.ui.tabWidget->currentIndex(), 0);
    QVERIFY(f.ui.plainTextEdit_result->toPlainText().isEmpty());
    QVERIFY(!f.ui.plainTextEdit_result->isReadOnly());
    for (QCheckBox *box : f.window.findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    // These two boxes and the list are empty after setup; they are only filled at run time.
    QCOMPARE(f.ui.comboBox_language->count(), 0);
    QCOMPARE(f.ui.comboBox_device->count(), 0);
    QCOMPARE(f.ui.listWidget_device->count(), 0);
    // A window that has a name keeps it.
    QWidget named;
    named.setObjectName(QStringLiteral("MainWindow"));
    Ui::Widget ui;
    ui.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("MainWindow"));
}

void TestForm::lineEditProperties_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("echoMode");
    QTest::addColumn<bool>("digitsHint");
    // 32767 is QLineEdit's default maxLength, so "unlimited" means the form leaves the limit
    // unset.
    const int normal = QLineEdit::Normal, password = QLineEdit::Password, unlimited = 32767;
    QTest::newRow("lineEdit_relay_pwd") << 4 << password << true;
    QTest::newRow("lineEdit_delay") << 5 << normal << true;
    QTest::newRow("lineEdit_ip") << unlimited << normal << false;
    QTest::newRow("lineEdit_netmask") << unlimited << normal << false;
    QTest::newRow("lineEdit_gateway") << unlimited << normal << false;
    QTest::newRow("lineEdit_dns") << unlimited << normal << false;
    QTest::newRow("lineEdit_mac") << unlimited << normal << false;
    QTest::newRow("lineEdit_router_ssid") << unlimited << normal << false;
    QTest::newRow("lineEdit_router_pwd") << unlimited << password << false;
    QTest::newRow("lineEdit_web_password") << 15 << password << false;
    QTest::newRow("lineEdit_can_id") << unlimited << normal << false;
    QTest::newRow("lineEdit_udp_server") << unlimited << normal << false;
    QTest::newRow("lineEdit_tcp_server") << unlimited << normal << false;
    QTest::newRow("lineEdit_mqtt_server") << unlimited << normal << false;
    QTest::newRow("lineEdit_udp_port") << unlimited << normal << false;
    QTest::newRow("lineEdit_tcp_port") << unlimited << normal << false;
    QTest::newRow("lineEdit_mqtt_port") << unlimited << normal << false;
    QTest::newRow("lineEdit_password") << 4 << password << true;
    QTest::newRow("lineEdit_keep_alive") << 4 << normal << true;
    QTest::newRow("lineEdit_mementary_100ms") << 4 << normal << true;
}

void TestForm::lineEditProperties()
{
    QFETCH(int, maxLength);
    QFETCH(int, echoMode);
    QFETCH(bool, digitsHint);
    FormFixture f;
    // There are exactly 20 line edits, one per data row, so a new edit without a row fails here.
    QCOMPARE(f.window.findChildren<QLineEdit *>().size(), 20);
    auto *edit = f.get<QLineEdit>(QTest::currentDataTag());
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), maxLength);
    QCOMPARE(int(edit->echoMode()), echoMode);
    // A password echo mode adds hints of its own.
    QLineEdit plain;
    plain.setInputMethodHints(digitsHint ? Qt::ImhDigitsOnly : Qt::ImhNone);
    plain.setEchoMode(QLineEdit::EchoMode(echoMode));
    QCOMPARE(edit->inputMethodHints(), plain.inputMethodHints());
    // This checks the digits-only bit alone, so the row's flag is verified even if the reference
    // edit adds the same hints.
    QCOMPARE(bool(edit->inputMethodHints() & Qt::ImhDigitsOnly), digitsHint);
    // No mask, no validator and no read-only flag are set on any edit, which lets typedTextIsCut's
    // "ab1" row go through unfiltered.
    QVERIFY(edit->inputMask().isEmpty());
    QVERIFY(!edit->validator());
    QVERIFY(!edit->isReadOnly());
    // A password field masks every character, a default text too.
    if (echoMode == QLineEdit::Password)
        QVERIFY(edit->displayText() != edit->text() || edit->text().isEmpty());
}

void TestForm::typedTextIsCut_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Each cut follows maxLength from lineEditProperties: 4 keeps "1234" of "12345", 5 keeps
    // "65535" of "655350", and 15 keeps the first 15 characters.
    QTest::newRow("lineEdit_relay_pwd") << "12345" << "1234";
    QTest::newRow("lineEdit_password") << "98765" << "9876";
    QTest::newRow("lineEdit_keep_alive") << "12009" << "1200";
    QTest::newRow("lineEdit_mementary_100ms") << "25500" << "2550";
    QTest::newRow("lineEdit_delay") << "655350" << "65535";
    QTest::newRow("lineEdit_web_password") << "0123456789abcdefg" << "0123456789abcde";
    // The digits-only hint filters nothing.
    QTest::newRow("lineEdit_relay_pwd letters") << "ab1" << "ab1";
}

void TestForm::typedTextIsCut()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    FormFixture f;
    // section(' ', 0, 0) turns "lineEdit_relay_pwd letters" into "lineEdit_relay_pwd"; tags
    // without a space pass through unchanged.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);
    auto *edit = f.get<QLineEdit>(qPrintable(name));
    QVERIFY(edit);
    // The default text is cleared first, so the typed characters are not appended to it.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
    // A longer text set at once (a paste) is cut the same way.
    edit->setText(typed);
    QCOMPARE(edit->text(), kept);
}

void TestForm::labelInteraction()
{
    FormFixture f;
    const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    // Instead of hard-coding the default flags, the test takes them from a fresh QLabel, since the
    // default can vary by platform style.
    const Qt::TextInteractionFlags plain = QLabel().textInteractionFlags();
    int selectableCount = 0, labels = 0;
    for (QLabel *label : f.window.findChildren<QLabel *>()) {
        // Qt's internal labels are skipped so that only the form's 56 labels are counted.
        if (label->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++labels;
        // Config-tab labels are selectable by mouse, plus label_17; every other label must keep
        // the default flags exactly.
        const bool onConfig = f.ui.tab_config->isAncestorOf(label);
        const bool want = onConfig || label == f.ui.label_17;
        selectableCount += want;
        QVERIFY2(label->textInteractionFlags() == (want ? selectable : plain), qPrintable(label->objectName()));
        // Only label_17 opens links externally; every other label must leave that off.
        QCOMPARE(label->openExternalLinks(), label == f.ui.label_17);
    }
    QCOMPARE(labels, 56);
    QCOMPARE(selectableCount, 44); // 43 on the Config tab and the support contact
}

void TestForm::runButton()
{
    FormFixture f;
    const QSizePolicy pol = f.ui.pushButton_relay->sizePolicy();
    QCOMPARE(pol.horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(pol.verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(pol.horizontalStretch(), 0);
    QCOMPARE(pol.verticalStretch(), 0);
    // setupUi gives the Run button a minimum height of 80.
    QCOMPARE(f.ui.pushButton_relay->minimumSize(), QSize(0, 80));
    // Layout geometry is only final once the window is shown and exposed, so the height and the
    // centring checks come after this wait.
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.ui.pushButton_relay->height() >= 80);
    // The command grid sits centred between its two spacers.
    const QRect grid = f.ui.gridLayout_9->geometry();
    const QRect row = f.ui.horizontalLayout_11->geometry();
    // The left gap and the right gap between the grid and its row may differ by one pixel for
    // rounding; for example a row spanning 0 to 999 with the grid at 300 to 699 gives gaps of 300
    // and 300.
    QVERIFY(qAbs((grid.left() - row.left()) - (row.right() - grid.right())) <= 1);
}

void TestForm::focusOrder_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    QStringList top;
    for (const char *n : kFocusTop)
        top << QLatin1String(n);
    // Both lists start with the shared top widgets, and each then continues with its own tab's
    // widgets.
    QStringList test = top, config = top;
    for (const char *n : kFocusTest)
        test << QLatin1String(n);
    for (const char *n : kFocusConfig)
        config << QLatin1String(n);
    // The log pane closes each walk; focusOrder checks that focus stays there after its own Tab
    // press.
    test << QStringLiteral("plainTextEdit_result");
    config << QStringLiteral("plainTextEdit_result");
    QTest::newRow("Test tab") << 0 << test;
    QTest::newRow("Config tab") << 1 << config;
}

// Tab from the language box through the window; widgets of the hidden tab
// are skipped. The log pane takes the Tab key as input, so the walk ends there.
void TestForm::focusOrder()
{
    // Column 0 is the Test tab and column 1 the Config tab.
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    FormFixture f;
    f.ui.tabWidget->setCurrentIndex(tab);
    f.window.show();
    // The window must be active for QApplication::focusWidget to return anything, which the loop
    // depends on.
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.ui.comboBox_language->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // Each step records the current focus and then presses Tab, so the last recorded entry is the
    // log pane, and the Tab pressed on it must leave the focus there.
    for (int i = 0; i < order.size(); ++i) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        walked << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    QCOMPARE(walked, order);
    QCOMPARE(QApplication::focusWidget(), f.ui.plainTextEdit_result);
}

void TestForm::texts_data()
{
    QTest::addColumn<QString>("text");
    // The row tag is the object name, which texts passes back to FormFixture::text.
    for (const auto &t : kTexts)
        QTest::newRow(t.object) << t.text;
}

void TestForm::texts()
{
    QFETCH(QString, text);
    FormFixture f;
    // The comparison runs on a fresh fixture, so it checks the texts setupUi sets, without any
    // later change.
    QCOMPARE(f.text(QLatin1String(QTest::currentDataTag())), text);
}

// Every non-empty text is a source text looked up in the context "Widget";
// empty texts are set without a lookup.
void TestForm::textsGoThroughLookup()
{
    MarkingTranslator marker;
    // The translator is installed only while the fixture is built, so just the lookups made during
    // setupUi are marked; removing it right after keeps later tests unaffected.
    QVERIFY(QCoreApplication::installTranslator(&marker));
    FormFixture f;
    QCoreApplication::removeTranslator(&marker);
    for (const auto &t : kTexts) {
        QString want = t.text;
        // Empty texts must stay empty, without brackets, which shows they were never looked up.
        if (!want.isEmpty()) {
            QStringList parts = want.split(QLatin1Char('|'));
            // Item lists go through the lookup item by item.
            if (QByteArray(t.object).startsWith("comboBox_")) {
                for (QString &p : parts)
                    p = QLatin1Char('<') + p + QLatin1Char('>');
                want = parts.join(QLatin1Char('|'));
            } else {
                want = QLatin1Char('<') + want + QLatin1Char('>');
            }
        }
        QCOMPARE(f.text(QLatin1String(t.object)), want);
    }
}

// A second run puts every default back and leaves check states, selections
// and the run-time filled widgets alone.
void TestForm::retranslateRestoresDefaults()
{
    FormFixture f;
    // Every line edit is overwritten with "9", so any default that retranslateUi does not restore
    // shows up.
    for (QLineEdit *e : f.window.findChildren<QLineEdit *>())
        e->setText(QStringLiteral("9"));
    for (QComboBox *c : f.window.findChildren<QComboBox *>()) {
        // These two boxes have no form items, so two items are added to test that retranslateUi
        // keeps both the items and the choice.
        if (c == f.ui.comboBox_device || c == f.ui.comboBox_language)
            c->addItems({QStringLiteral("a"), QStringLiteral("b")});
        // Every box is moved to its last item; a box with a single item such as the databits box
        // stays at index 0.
        c->setCurrentIndex(c->count() - 1);
    }
    for (QLabel *l : {f.ui.label_sn, f.ui.label_model, f.ui.label_sw_ver, f.ui.label_hw_ver, f.ui.label_ver})
        l->setText(QStringLiteral("filled"));
    f.ui.checkBox_relay_0->setChecked(true);
    f.ui.checkBox_relay_5->setChecked(true);
    f.ui.listWidget_device->addItem(QStringLiteral("board"));
    f.ui.listWidget_device->setCurrentRow(0);
    f.ui.plainTextEdit_result->appendPlainText(QStringLiteral("line"));
    f.ui.tabWidget->setCurrentIndex(1);
    f.ui.pushButton_search->setEnabled(false);

    // A second retranslateUi on the same window does the same as the one inside setupUi.
    f.ui.retranslateUi(&f.window);

    for (const auto &t : kTexts)
        QVERIFY2(f.text(QLatin1String(t.object)) == t.text, t.object);
    for (QComboBox *c : f.window.findChildren<QComboBox *>()) {
        if (c == f.ui.comboBox_device || c == f.ui.comboBox_language) {
            QCOMPARE(c->count(), 2);
            QCOMPARE(c->currentIndex(), 1);
        } else {
            // Every box the form fills is back at index 0 after retranslateUi, while the two
            // run-time boxes keep index 1.
            QVERIFY2(c->currentIndex() == 0, qPrintable(c->objectName()));
        }
    }
    for (QCheckBox *box : f.window.findChildren<QCheckBox *>())
        QCOMPARE(box->isChecked(), box == f.ui.checkBox_relay_0 || box == f.ui.checkBox_relay_5);
    // The list's item and selection, the log's line, the current tab and the disabled search
    // button all survive retranslateUi.
    QCOMPARE(f.ui.listWidget_device->count(), 1);
    QCOMPARE(f.ui.listWidget_device->currentRow(), 0);
    QCOMPARE(f.ui.plainTextEdit_result->toPlainText(), QStringLiteral("line"));
    QCOMPARE(f.ui.tabWidget->currentIndex(), 1);
    QVERIFY(!f.ui.pushButton_search->isEnabled());
}

// QTEST_MAIN provides the QApplication that the widgets, the focus walk and the window exposure
// need.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
