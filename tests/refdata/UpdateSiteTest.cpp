// The update site as the settings give it, seen through what the update asks of the network.
#include <gtest/gtest.h>

#include "refdata/Update.h"
#include "refdata/UpdateSite.h"
#include "testkit/TestProgram.h"

namespace cartovex {
namespace {

// Answers as a reachable site that has neither file, and notes every call.
class NetworkLog : public Network {
public:
    std::vector<std::string> calls;
    bool Probe(const std::string& host, int port, int) override {
        calls.push_back("probe " + host + " " + std::to_string(port));
        return true;
    }
    Download Fetch(const std::string& url, uint64_t, int) override {
        calls.push_back(url);
        Download download;
        download.outcome = Download::Outcome::NOT_FOUND;
        return download;
    }
};

// The update's calls and pane lines for `site`, with `plainPort` as the program's plain port.
std::pair<std::vector<std::string>, std::vector<std::string>> Update(const std::string& site,
                                                                     int plainPort = 80) {
    NetworkLog network;
    testkit::StartFolderProgram start{{nullptr, nullptr, &network}};
    start.program().updateSite = site;
    start.program().updatePort = plainPort;
    UpdateDatabases(start.program());
    return {network.calls, testkit::PaneLines(start.program().pane.Text())};
}

// A site without a port or a scheme is probed and fetched exactly as it always was.
TEST(UpdateSite, EachFormGivesItsProbeAndItsAddresses) {
    struct Case {
        std::string site;
        int plainPort;
        std::string probe, base;
    };
    const Case cases[] = {
        {"updates.example", 80, "probe updates.example 80", "http://updates.example"},
        {"updates.example", 9000, "probe updates.example 9000", "http://updates.example:9000"},
        {"192.168.1.20:8765", 9000, "probe 192.168.1.20 8765", "http://192.168.1.20:8765"},
        {"http://192.168.1.20", 80, "probe 192.168.1.20 80", "http://192.168.1.20"},
        {"HTTP://host:80", 80, "probe host 80", "http://host"},
        {"https://updates.example", 9000, "probe updates.example 443", "https://updates.example"},
        {"https://updates.example:8443", 80, "probe updates.example 8443", "https://updates.example:8443"},
        {"https://host:00443", 80, "probe host 443", "https://host"},
        {"[::1]:8765", 80, "probe ::1 8765", "http://[::1]:8765"},
        {"https://[fe80::1]", 80, "probe fe80::1 443", "https://[fe80::1]"},
        {"my_box-2.lan:65535", 80, "probe my_box-2.lan 65535", "http://my_box-2.lan:65535"},
    };
    for (const Case& c : cases) {
        const auto [calls, lines] = Update(c.site, c.plainPort);
        EXPECT_EQ(calls, (std::vector<std::string>{c.probe, c.base + "/zip/DATA.KVX",
                                                   c.base + "/zip/DEVELOPPER.KVX"}))
            << c.site;
        EXPECT_EQ(lines, std::vector<std::string>{""}) << c.site;
    }
}

// A site edited by hand into something no server can be: one line naming it and its fault, and
// not a single connection tried.
TEST(UpdateSite, AMalformedSiteIsNamedAndNeverConnectedTo) {
    const std::string port = "the port must be a number from 1 to 65535";
    const std::string bracket = "brackets must hold an IPv6 address, as in [::1]:8765";
    const std::string blank = "it holds a blank or a control character";
    const std::string path = "a path can't follow the host (the files are always fetched from /zip/)";
    const std::string user = "a user name can't go before the host";
    const std::string noHost = "it names no host";
    const std::string hostName = "a host name holds only letters, digits, dots, hyphens and underscores";
    struct Case {
        std::string site, problem;
        std::string shown = "";  // the site as the line shows it, when not as it is
    };
    const Case cases[] = {
        {"host:0", port},
        {"host:65536", port},
        {"host:99999999999999999999", port},
        {"host:", port},
        {"host:http", port},
        {"host:-1", port},
        {"https://host:+443", port},
        {"[::1]:", port},
        {"192.168.1.20:8765/zip", path},
        {"http://host/", path},
        {"user@host", user},
        {"https://user:secret@host:8443", user},
        {"my host", blank},
        {" host", blank},
        {"host\t", blank, "host?"},
        {"ho\x01st\r\nx", blank, "ho?st??x"},
        {"host\x7F", blank, "host?"},
        {":8765", noHost},
        {"http://", noHost},
        {"https://:443", noHost},
        {"[::1", bracket},
        {"::1]:80", bracket},
        {"[]:80", bracket},
        {"[host]:80", bracket},
        {"[::1]8765", bracket},
        {"::1", "an IPv6 address goes in brackets, as in [::1]:8765"},
        {"ftp://host", "the scheme must be http:// or https://"},
        {"host?x=1", hostName},
        {"h%6Fst", hostName},
        {"ho\xC3\xA9st", hostName},
    };
    for (const Case& c : cases) {
        const auto [calls, lines] = Update(c.site);
        EXPECT_TRUE(calls.empty()) << c.site;
        const std::string shown = c.shown.empty() ? c.site : c.shown;
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"", "The update site \"" + shown +
                                                    "\" in Cartovex.ini can't be used: " + c.problem + "."}))
            << c.site;
    }
    // An empty site is no fault of the file's: the probe is asked for no host, which no backend
    // reaches, as it always was.
    EXPECT_EQ(Update("").first.front(), "probe  80");
}

}  // namespace
}  // namespace cartovex
