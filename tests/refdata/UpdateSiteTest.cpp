#include <gtest/gtest.h>

#include "refdata/UpdateSite.h"

namespace cartovex {
namespace {

TEST(UpdateSite, TheThreeFormsWithAndWithoutAPort) {
    struct Case {
        std::string site;
        bool secure;
        std::string host;
        int port;
        std::string base;
    };
    const Case cases[] = {
        {"updates.example", false, "updates.example", 80, "http://updates.example"},
        {"192.168.1.20:8765", false, "192.168.1.20", 8765, "http://192.168.1.20:8765"},
        {"http://192.168.1.20", false, "192.168.1.20", 80, "http://192.168.1.20"},
        {"HTTP://host:80", false, "host", 80, "http://host"},
        {"https://updates.example", true, "updates.example", 443, "https://updates.example"},
        {"https://updates.example:8443", true, "updates.example", 8443, "https://updates.example:8443"},
        {"https://host:00443", true, "host", 443, "https://host"},
        {"[::1]:8765", false, "::1", 8765, "http://[::1]:8765"},
        {"https://[fe80::1]", true, "fe80::1", 443, "https://[fe80::1]"},
        {"host:65535", false, "host", 65535, "http://host:65535"},
        {"my_box-2.lan:1", false, "my_box-2.lan", 1, "http://my_box-2.lan:1"},
    };
    for (const Case& c : cases) {
        const SiteReading reading = ReadUpdateSite(c.site, 80);
        ASSERT_TRUE(reading.address) << c.site << ": " << reading.problem;
        EXPECT_EQ(reading.address->secure, c.secure) << c.site;
        EXPECT_EQ(reading.address->host, c.host) << c.site;
        EXPECT_EQ(reading.address->port, c.port) << c.site;
        EXPECT_EQ(reading.address->base, c.base) << c.site;
    }
    // The plain port stands in only where the site names neither a port nor HTTPS.
    EXPECT_EQ(ReadUpdateSite("host", 9000).address->base, "http://host:9000");
    EXPECT_EQ(ReadUpdateSite("http://host", 9000).address->port, 9000);
    EXPECT_EQ(ReadUpdateSite("host:81", 9000).address->port, 81);
    EXPECT_EQ(ReadUpdateSite("https://host", 9000).address->port, 443);
}

TEST(UpdateSite, AMalformedSiteIsNamedWithItsFault) {
    const std::string port = "the port must be a number from 1 to 65535";
    const std::string bracket = "brackets must hold an IPv6 address, as in [::1]:8765";
    const std::string blank = "it holds a blank or a control character";
    const std::string path = "a path can't follow the host (the files are always fetched from /zip/)";
    const std::string noHost = "it names no host";
    const std::string hostName = "a host name holds only letters, digits, dots, hyphens and underscores";
    const std::pair<std::string, std::string> cases[] = {
        {"host:0", port},
        {"host:65536", port},
        {"host:99999999999999999999", port},
        {"host:", port},
        {"host:80a", port},
        {"host:-1", port},
        {"https://host:+443", port},
        {"[::1]:", port},
        {"192.168.1.20:8765/zip", path},
        {"http://host/", path},
        {"host/zip/DATA.KVX", path},
        {"user@host", "a user name can't go before the host"},
        {"https://user:secret@host:8443", "a user name can't go before the host"},
        {"my host", blank},
        {" host", blank},
        {"host\t", blank},
        {"ho\x01st", blank},
        {"host\x7F", blank},
        {":8765", noHost},
        {"http://", noHost},
        {"https://:443", noHost},
        {"[::1", bracket},
        {"::1]:80", bracket},
        {"[]:80", bracket},
        {"[host]:80", bracket},
        {"[::1]8765", bracket},
        {"[::1]]", bracket},
        {"::1", "an IPv6 address goes in brackets, as in [::1]:8765"},
        {"ftp://host", "the scheme must be http:// or https://"},
        {"host?x=1", hostName},
        {"h%6Fst", hostName},
        {"ho\xC3\xA9st", hostName},
    };
    for (const auto& [site, problem] : cases) {
        const SiteReading reading = ReadUpdateSite(site, 80);
        EXPECT_FALSE(reading.address) << site;
        EXPECT_EQ(reading.problem, problem) << site;
    }
    // An empty site is no fault of the file's: it reaches no host, as it always did.
    const SiteReading empty = ReadUpdateSite("", 80);
    ASSERT_TRUE(empty.address);
    EXPECT_EQ(empty.address->host, "");
}

TEST(UpdateSite, TheLineShowsTheSiteOnOneLine) {
    EXPECT_EQ(UnusableSiteLine("host:0", "the port must be a number from 1 to 65535"),
              "The update site \"host:0\" in Cartovex.ini can't be used: the port must be a number from 1 "
              "to 65535.");
    EXPECT_EQ(UnusableSiteLine("a\nb\rc\x1B", "x"),
              "The update site \"a?b?c?\" in Cartovex.ini can't be used: x.");
    EXPECT_EQ(UnusableSiteLine(std::string(300, 'h'), "x"),
              "The update site \"" + std::string(100, 'h') + "...\" in Cartovex.ini can't be used: x.");
}

}  // namespace
}  // namespace cartovex
