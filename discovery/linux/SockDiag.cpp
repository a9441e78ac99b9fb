/*
 * Asks the kernel over one netlink socket for its listening TCP sockets, IPv4 first and then IPv6.
 * Each family's reply is read up to its end before the next request goes out, and both append to
 * one list. A failure in either family drops the whole list, so a caller cannot take half a table
 * for a full one.
 */
#include "discovery/linux/SockDiag.hpp"

#include "base/UniqueFd.hpp"
#include "discovery/ListenAddress.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnwick {
namespace {

bool sendDumpRequest(int fd, uint8_t family) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // The family doubles as the sequence number, by which readDump() tells this dump's messages
    // from others.
    message.header.nlmsg_seq = family;
    message.request.sdiag_family = family;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // A mask with one bit per state: TCP_LISTEN is 10, so this is 0x400.
    message.request.idiag_states = 1U << TCP_LISTEN;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    iovec vector{&message, sizeof(message)};
    msghdr header{};
    header.msg_name = &kernel;
    header.msg_namelen = sizeof(kernel);
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    ssize_t sent;
    do {
        sent = sendmsg(fd, &header, 0);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof(message));
}

// Reads the reply to one dump request up to its NLMSG_DONE.
bool readDump(int fd, uint8_t family, std::vector<ListeningSocketEntry>& out) {
    // Aligned because the headers are read in place; each recv() overwrites it, so entries are
    // copied out first.
    alignas(nlmsghdr) static thread_local char buffer[32768];
    for (;;) {
        ssize_t length = recv(fd, buffer, sizeof(buffer), 0);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) return false;
        auto remaining = static_cast<unsigned int>(length);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_seq != family) continue;
            if (header->nlmsg_type == NLMSG_DONE) return true;
            if (header->nlmsg_type == NLMSG_ERROR) return false;
            // The length is checked before the cast below, which reads a whole inet_diag_msg.
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                return false;
            const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            // Inode 0 could match no descriptor link: socketInode() answers 0 for anything but a
            // socket.
            if (diag->idiag_state != TCP_LISTEN || diag->idiag_inode == 0) continue;
            // The port arrives in network byte order: bytes 0x1F 0x90 are 8080.
            const int64_t port = ntohs(diag->id.idiag_sport);
            out.push_back({diag->idiag_inode, port,
                           listenAddress(hostText(family, diag->id.idiag_src), port)});
        }
    }
}

} // namespace

std::optional<std::vector<ListeningSocketEntry>> sockDiagListeningSockets() {
    UniqueFd fd(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!fd) return std::nullopt;
    std::vector<ListeningSocketEntry> sockets;
    for (uint8_t family : {uint8_t{AF_INET}, uint8_t{AF_INET6}}) {
        if (!sendDumpRequest(fd.get(), family) || !readDump(fd.get(), family, sockets))
            return std::nullopt;
    }
    return sockets;
}

} // namespace tarnwick
