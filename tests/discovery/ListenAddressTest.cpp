/*
 * Checks the text form of a listening address and the rule for which addresses other machines can
 * reach. hostOfAddress() cuts the host out of an address and isReachableHost() judges it;
 * addAddress() keeps a list in order, and isExposed() judges the list as a whole, as a row of
 * PortProcess does for its own.
 */
#include "discovery/ListenAddress.hpp"
#include "discovery/PortProcess.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ListenAddress, WritesIpv6HostsInBrackets) {
    EXPECT_EQ(listenAddress("127.0.0.1", 3000), "127.0.0.1:3000");
    EXPECT_EQ(listenAddress("::", 3000), "[::]:3000");
    EXPECT_EQ(listenAddress("*", 80), "*:80");
    // The host is cut out and joined with port 3000 again. Only the text before the last colon is
    // compared, since one address has port 22, and it must be the last colon because IPv6 hosts
    // contain colons themselves.
    for (const char* address : {"127.0.0.1:3000", "[::1]:3000", "*:3000", "[fe80::1%eth0]:22"}) {
        const std::string_view host = hostOfAddress(address);
        EXPECT_EQ(listenAddress(host, 3000).substr(0, std::string(address).rfind(':')),
                  std::string(address).substr(0, std::string(address).rfind(':')))
            << address;
    }
}

TEST(ListenAddress, TellsReachableAddressesFromLoopback) {
    struct Case {
        const char* address;
        bool reachable;
    };
    const Case cases[] = {
        {"127.0.0.1:3000", false},
        {"127.0.1.1:3000", false}, // Debian's own name for the host
        {"[::1]:3000", false},
        {"[::ffff:127.0.0.1]:3000", false},
        {"0.0.0.0:3000", true},
        {"[::]:3000", true},
        {"*:3000", true}, // lsof's every address
        {"192.168.1.20:3000", true},
        {"[fd00::2]:3000", true},
        {"[::ffff:10.0.0.1]:3000", true},
        {"128.0.0.1:3000", true},
        {"garbage", true}, // what cannot be read is not taken for safe
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isReachableHost(hostOfAddress(c.address)), c.reachable) << c.address;
        // A loopback address ahead of the tested one must not hide it: one reachable address
        // exposes the whole list.
        EXPECT_EQ(isExposed({"127.0.0.1:1", c.address}), c.reachable) << c.address;
    }
    EXPECT_FALSE(isExposed({}));
}

TEST(ListenAddress, KeepsAListSortedAndWithoutRepeats) {
    std::vector<std::string> addresses;
    for (const char* address : {"[::]:3000", "0.0.0.0:3000", "[::]:3000", "127.0.0.1:3000"})
        addAddress(addresses, address);
    // The order is that of plain text, '0' before '1' before '[', so bracketed hosts come last.
    EXPECT_EQ(addresses, (std::vector<std::string>{"0.0.0.0:3000", "127.0.0.1:3000", "[::]:3000"}));
}

TEST(ListenAddress, ARowNamesTheFirstAddressOthersReach) {
    PortProcess row;
    row.addresses = {"127.0.0.1:3000", "[::1]:3000"};
    EXPECT_FALSE(row.isExposed());
    EXPECT_EQ(row.exposedAddress(), std::nullopt);
    row.addresses = {"0.0.0.0:3000", "127.0.0.1:3000"};
    EXPECT_TRUE(row.isExposed());
    EXPECT_EQ(row.exposedAddress(), "0.0.0.0:3000");
    // The two rows differ in nothing but the addresses, so both equality and the hash have to take
    // them in.
    PortProcess other = row;
    other.addresses.pop_back();
    EXPECT_NE(row, other);
    EXPECT_NE(std::hash<PortProcess>{}(row), std::hash<PortProcess>{}(other));
}

} // namespace
} // namespace tarnwick
