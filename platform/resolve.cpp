// Host-name lookup over the system resolver, IPv4 only: the game's address
// records carry four address bytes and a port.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "platform/host_lookup.h"
#include "platform/platform_local.h"

namespace plat {

namespace {

HostResolver g_resolver;

std::vector<uint32_t> SystemResolve(const std::string& host) {
  std::vector<uint32_t> out;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    // The resolver lists an address once per socket type it was not told to
    // leave out; keep each address once, in order.
    bool seen = false;
    for (uint32_t v : out) seen = seen || v == address;
    if (!seen) out.push_back(address);
  }
  freeaddrinfo(list);
  return out;
}

}  // namespace

std::vector<uint32_t> ResolveHostIPv4(const std::string& host) {
  if (host.empty()) return {};
  return g_resolver ? g_resolver(host) : SystemResolve(host);
}

void SetHostResolver(HostResolver resolver) { g_resolver = std::move(resolver); }

// The answer is shared with the worker, which may outlive the lookup.
struct HostLookup {
  struct Answer {
    std::mutex lock;
    bool done = false;
    std::vector<uint32_t> addresses;
  };
  std::shared_ptr<Answer> answer = std::make_shared<Answer>();
};

HostLookup* StartHostLookup(const std::string& host) {
  auto* lookup = new HostLookup;
  const std::shared_ptr<HostLookup::Answer> answer = lookup->answer;
  in_addr dotted{};
  if (host.empty()) {
    answer->done = true;
  } else if (!g_resolver && inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
    answer->addresses = {ntohl(dotted.s_addr)};
    answer->done = true;
  } else {
    HostResolver resolve = g_resolver ? g_resolver : HostResolver(SystemResolve);
    const bool started = StartWorkerThread([answer, resolve = std::move(resolve), host] {
      std::vector<uint32_t> found = resolve(host);
      std::lock_guard hold(answer->lock);
      answer->addresses = std::move(found);
      answer->done = true;
    });
    // Without a worker the name stays unknown this time: asking here would
    // block the caller.
    if (!started) answer->done = true;
  }
  return lookup;
}

bool HostLookupAnswered(HostLookup* lookup, std::vector<uint32_t>* addresses) {
  if (!lookup) return false;
  std::lock_guard hold(lookup->answer->lock);
  if (!lookup->answer->done) return false;
  if (addresses) *addresses = lookup->answer->addresses;
  return true;
}

void EndHostLookup(HostLookup* lookup) { delete lookup; }

namespace {
std::optional<uint32_t> g_localAddress;
}

// The host name into a 256-byte buffer, then its first address; the name
// resolver of the tests is not asked, since they inject the answer itself.
uint32_t LocalIPv4() {
  if (g_localAddress) return *g_localAddress;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return 0;
  std::vector<uint32_t> addresses = SystemResolve(name);
  return addresses.empty() ? 0 : addresses.front();
}

void SetLocalIPv4(std::optional<uint32_t> address) { g_localAddress = address; }

}  // namespace plat
