// The topology scan log read into steps, and process-list lines that show
// the SOAP client.
#include "mesh/sat_scan.hpp"
#include "mesh/soapc.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zelt::mesh;

namespace {

// The MAC is the first word after the device marker and the IP the first word after the address
// marker, both without the comma or parenthesis that follows. Markers match in either case, and a
// missing field gives an empty text. The words are not checked as addresses, so callers must not
// take them for well-formed.
TEST(ScanDeviceLine, FieldsBetweenTheMarkers)
{
	struct Case {
		const char *line, *mac, *ip;
	} cases[] = {
		{"#1 IEEE 1905.1 device: 11:22:33:44:55:66, IPv4 address: 192.168.1.2 (message ID 7)\n",
		 "11:22:33:44:55:66", "192.168.1.2"},
		// markers in other cases, no space before the message ID
		{"#2 ieee 1905.1 DEVICE: aa:bb:cc:dd:ee:ff, ipv4 ADDRESS: 10.0.0.9(Message id 1)\n",
		 "aa:bb:cc:dd:ee:ff", "10.0.0.9"},
		// no IP: the MAC runs to the message ID
		{"#3 IEEE 1905.1 device: aa:bb:cc:dd:ee:01, (message ID 3)\n", "aa:bb:cc:dd:ee:01", ""},
		// truncated: no message ID, no IP
		{"#4 IEEE 1905.1 device: aa:bb:cc:dd:ee:02", "aa:bb:cc:dd:ee:02", ""},
		{"#5 IEEE 1905.1 device: aa:bb:cc:dd:ee:03, IPv4 address: 10.1.1.1", "aa:bb:cc:dd:ee:03", "10.1.1.1"},
		{"#6 IEEE 1905.1 device:", "", ""},
		{"IEEE 1905.1 device: ", "", ""},
		// hostile words stay words: first word only
		{"#7 IEEE 1905.1 device: $(reboot) x, IPv4 address: ;rm -rf / (message ID 1)",
		 "$(reboot)", ";rm"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		DeviceLine d = parse_device_line(c.line);
		EXPECT_EQ(d.mac, c.mac);
		EXPECT_EQ(d.ip, c.ip);
	}
}

// Two local devices, one and two hops away, then a remote part. At one hop the BSSID line names
// the parent; at two hops that line is passed over and the MLD line supplies it.
const char kTwoHops[] =
	"-- DB (2 entries):\n"
	"#1 IEEE 1905.1 device: 11:22:33:44:55:01, IPv4 address: 192.168.1.11 (message ID 1)\n"
	"  Number of hops to the device: 1\n"
	"  BSSID: 02:00:00:00:00:01 (5G)\n"
	"#2 IEEE 1905.1 device: 11:22:33:44:55:02, IPv4 address: 192.168.1.12 (message ID 2)\n"
	"  Number of hops to the device: 2\n"
	"  BSSID: 02:00:00:00:00:99\n"   // hop 2: not the parent
	"  MLD: 02:00:00:00:00:0a\n"     // still local: the parent
	"Remote connections (Not directly connected to self):\n"
	"#3 IEEE 1905.1 device: 11:22:33:44:55:03 (message ID 3)\n";

// Each device gives three steps here: the device, its hop count and its parent. The steps keep the
// order of the lines, so whoever applies them can work through them one by one.
TEST(ScanLog, StepsInLogOrder)
{
	ScanLog log = read_scan_log(kTwoHops);
	EXPECT_EQ(log.entries, 2);
	EXPECT_EQ(log.found, 2); // reading stops at the remote part: all entries seen
	EXPECT_TRUE(log.complete);
	ASSERT_EQ(log.steps.size(), 6u);
	EXPECT_EQ(log.steps[0].kind, ScanStep::Device);
	EXPECT_EQ(log.steps[0].device.ip, "192.168.1.11");
	EXPECT_EQ(log.steps[1].kind, ScanStep::Hops);
	EXPECT_EQ(log.steps[1].hops, 1);
	EXPECT_EQ(log.steps[2].kind, ScanStep::Parent);
	EXPECT_EQ(log.steps[2].parent, "02:00:00:00:00:01");
	// The index counts devices from 0, so the log's "#2" is index 1.
	EXPECT_EQ(log.steps[3].index, 1);
	EXPECT_EQ(log.steps[4].hops, 2);
	EXPECT_EQ(log.steps[5].kind, ScanStep::Parent);
	EXPECT_EQ(log.steps[5].index, 1);
	// The parent comes from the MLD line, not from the BSSID line ending in 99 just above it.
	EXPECT_EQ(log.steps[5].parent, "02:00:00:00:00:0a");
}

// A log is complete when as many devices were found as the DB line announced. Devices ahead of
// that line are not counted, and hop or BSSID lines without a device give no step. A count of 0 is
// complete at once, but a log without a DB line is not, though both numbers are 0 there too. A
// count too large for an int is held at 2147483647.
TEST(ScanLog, CountsAndCompleteness)
{
	struct Case {
		const char *name;
		std::string text;
		int entries, found;
		bool complete;
		size_t steps;
	} cases[] = {
		{"empty", "", 0, 0, false, 0},
		{"no entries", "-- DB (0 entries)\n#1 IEEE 1905.1 device: a, (message ID 1)\n", 0, 0, true, 0},
		{"devices before the DB line", "#1 IEEE 1905.1 device: a (message ID 1)\n-- DB (1 entries):\n", 1, 0,
		 false, 0},
		{"fewer devices than entries", "-- DB (3 entries):\n#1 IEEE 1905.1 device: a\n", 3, 1, false, 1},
		{"remote part with entries left", "-- DB (2 entries):\n#1 IEEE 1905.1 device: a\n"
		 "Remote connections (Not directly connected to self):\n  MLD: 02:00:00:00:00:0b\n"
		 "#2 IEEE 1905.1 device: b\n", 2, 2, true, 2}, // an MLD line of the remote part is not local
		{"unparsable count keeps the last", "-- DB (2 entries):\n-- DB (x entries):\n", 2, 0, false, 0},
		{"negative count", "-- DB (-4 entries):\n#1 IEEE 1905.1 device: a\n", -4, 0, false, 0},
		{"huge count", "-- DB (99999999999 entries):\n", 2147483647, 0, false, 0},
		{"hops before any device", "-- DB (1 entries):\nNumber of hops to the device: 1\nBSSID: x\n", 1, 0,
		 false, 0},
		{"binary", std::string("\0\xff-- DB (1 entries):\n", 21), 0, 0, false, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// In the remote case reading goes on past the heading because one entry is still open: the
		// two steps are devices a and b, with the MLD line between them skipped. The binary case
		// passes its length because the leading NUL would otherwise end the text.
		ScanLog log = read_scan_log(c.text);
		EXPECT_EQ(log.entries, c.entries);
		EXPECT_EQ(log.found, c.found);
		EXPECT_EQ(log.complete, c.complete);
		EXPECT_EQ(log.steps.size(), c.steps);
	}
}

// A line longer than the reader's piece is handled as several lines, so markers have to be found
// anywhere in a piece and not just at the start of a line.
TEST(ScanLog, LongLinesComeInPieces)
{
	// 300 characters of padding: the marker lands in the second piece.
	std::string text = "-- DB (1 entries):\n" + std::string(300, 'x') + "IEEE 1905.1 device: aa:bb, (message ID 1)\n";
	ScanLog log = read_scan_log(text);
	EXPECT_EQ(log.found, 1);
	// A parent address cut at the line end.
	log = read_scan_log("-- DB (1 entries):\n#1 IEEE 1905.1 device: a\nNumber of hops to the device: 1\n"
			    "BSSID: 02:00\n");
	// Device, hops and parent. A short address is passed on as it stands, so its length has to be
	// checked by whoever uses it.
	ASSERT_EQ(log.steps.size(), 3u);
	EXPECT_EQ(log.steps[2].parent, "02:00");
}

// The code must be the first argument of a program named exactly soapc, with or without a path.
// Searching the line for the number would also match a PID, a size, another program's argument or
// a longer code, and each of these has a case here. An empty code does not match.
TEST(SoapcPsLine, CodeAsTheClientsArgument)
{
	struct Case {
		const char *line, *code;
		bool runs;
	} cases[] = {
		{" 1234 root      1236 S    /usr/sbin/soapc 1003", "1003", true},
		{" 1234 root      1236 S    soapc 1003\n", "1003", true},
		{" 1234 root      1236 S    /usr/sbin/soapc 1003", "100", false},    // part of the code
		{" 1003 root      1236 S    /usr/sbin/soapc 1000", "1003", false},   // a PID
		{" 1234 root      1003 S    /usr/sbin/soapc 1000", "1003", false},   // a size
		{" 1234 root      1236 S    sleep 1003 /usr/sbin/soapc", "1003", false},
		{" 1234 root      1236 S    /usr/sbin/soapc_log 1003", "1003", false},
		{" 1234 root      1236 S    /usr/sbin/soapc 1000 1003", "1003", false},
		{" 1234 root      1236 S    /usr/sbin/soapc", "1003", false},
		{"/usr/sbin/soapc 1003", "", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.line) + " / " + c.code);
		EXPECT_EQ(runs_client_code(c.line, c.code), c.runs);
	}
	// Codes 1001 and 1045 count as setting clients and 1000 does not. Again the whole argument is
	// compared, so 10011 is not taken for 1001 and a PID of 1001 has no effect.
	EXPECT_TRUE(runs_setting_client("1 root 2 S /usr/sbin/soapc 1045"));
	EXPECT_TRUE(runs_setting_client("1 root 2 S /usr/sbin/soapc 1001"));
	EXPECT_FALSE(runs_setting_client("1 root 2 S /usr/sbin/soapc 1000"));
	EXPECT_FALSE(runs_setting_client("1001 root 2 S /usr/sbin/soapc 1003"));
	EXPECT_FALSE(runs_setting_client("1 root 2 S /usr/sbin/soapc 10011"));
}

// Codes without a name, such as 1030 or a negative one, give a null pointer, so a caller has to
// test the result before printing it.
TEST(SoapcNames, TableAndOthers)
{
	EXPECT_STREQ(action_name(1000), "SOAPC_ConfigPush");
	EXPECT_STREQ(action_name(1017), "SOAPC_SetKivoDevName");
	EXPECT_STREQ(action_name(1063), "GetSatellitesRaData");
	EXPECT_EQ(action_name(1030), nullptr);
	EXPECT_EQ(action_name(-1), nullptr);
}

} // namespace
