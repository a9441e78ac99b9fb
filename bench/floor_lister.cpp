// The floor of a port lister: the kernel's table of listening TCP sockets (one netlink dump
// per family) and one walk of every process's descriptor links, matched by inode and printed
// as "PORT PID". Plain C calls only, no parsing of names and no records, so that what it costs
// is what any lister of the same facts must pay.
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Socket {
    unsigned long inode;
    unsigned port;
};
Socket sockets[65536];
size_t socketCount = 0;

bool dump(int fd, unsigned char family) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = family;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1U << TCP_LISTEN;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof(kernel)) != sizeof(message))
        return false;
    alignas(nlmsghdr) static char buffer[32768];
    for (;;) {
        const ssize_t length = recv(fd, buffer, sizeof(buffer), 0);
        if (length <= 0) return false;
        auto remaining = static_cast<unsigned>(length);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, remaining);
             h = NLMSG_NEXT(h, remaining)) {
            if (h->nlmsg_type == NLMSG_DONE) return true;
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY) return false;
            const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            if (socketCount < sizeof(sockets) / sizeof(sockets[0]))
                sockets[socketCount++] = {diag->idiag_inode, ntohs(diag->id.idiag_sport)};
        }
    }
}

const Socket* listening(unsigned long inode) {
    for (size_t i = 0; i < socketCount; ++i)
        if (sockets[i].inode == inode) return &sockets[i];
    return nullptr;
}

} // namespace

int main() {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0 || !dump(fd, AF_INET) || !dump(fd, AF_INET6)) return 1;
    close(fd);
    DIR* proc = opendir("/proc");
    if (!proc) return 1;
    while (const dirent* process = readdir(proc)) {
        const int pid = std::atoi(process->d_name);
        if (pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/%d/fd", pid);
        const int fds = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fds < 0) continue;
        DIR* folder = fdopendir(fds);
        while (const dirent* entry = readdir(folder)) {
            char link[64];
            const ssize_t length = readlinkat(fds, entry->d_name, link, sizeof(link) - 1);
            if (length <= 8 || std::strncmp(link, "socket:[", 8) != 0) continue;
            link[length] = '\0';
            if (const Socket* socket = listening(std::strtoul(link + 8, nullptr, 10)))
                std::printf("%u %d\n", socket->port, pid);
        }
        closedir(folder);
    }
    closedir(proc);
    return 0;
}
