// The settings store: what the original kept in the system registry, kept
// here in one text file. Each value is a line
//   <key>\t<name>\t<s|n>\t<value>
// with backslash, tab, line feed and carriage return escaped (the reader
// drops a bare carriage return as part of a line end). The file is read once and
// rewritten whole (through a temporary file and a rename) on every change,
// so a crash never leaves half a store behind.
#include "platform/platform_local.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace plat {

namespace {

struct Value {
  bool isNumber = false;
  std::string text;
  uint32_t number = 0;
};

struct Store {
  std::string file;       // set explicitly; empty: from the environment
  bool loaded = false;
  std::map<std::pair<std::string, std::string>, Value> values;
};

Store& TheStore() {
  static Store s;
  return s;
}

std::string Lower(const std::string& s) {
  std::string o = s;
  for (char& c : o)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return o;
}

std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\\') o += "\\\\";
    else if (c == '\t') o += "\\t";
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else o.push_back(c);
  }
  return o;
}

std::string Unescape(const std::string& s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      o.push_back(n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      o.push_back(s[i]);
    }
  }
  return o;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> f(1);
  for (char c : line) {
    if (c == '\t') f.emplace_back();
    else f.back().push_back(c);
  }
  return f;
}

void Load() {
  Store& s = TheStore();
  if (s.loaded) return;
  s.loaded = true;
  s.values.clear();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(RegistryFile(), &bytes)) return;
  std::string line;
  auto take = [&]() {
    std::vector<std::string> f = SplitTabs(line);
    line.clear();
    if (f.size() != 4 || (f[2] != "s" && f[2] != "n")) return;   // not ours: skipped
    Value v;
    v.isNumber = f[2] == "n";
    if (v.isNumber) v.number = uint32_t(strtoul(f[3].c_str(), nullptr, 10));
    else v.text = Unescape(f[3]);
    s.values[{Lower(Unescape(f[0])), Lower(Unescape(f[1]))}] = v;
  };
  for (uint8_t b : bytes) {
    if (b == '\n') take();
    else if (b != '\r') line.push_back(char(b));
  }
  if (!line.empty()) take();
}

bool Save() {
  Store& s = TheStore();
  std::string text;
  for (const auto& [k, v] : s.values) {
    text += Escape(k.first) + "\t" + Escape(k.second) + "\t" + (v.isNumber ? "n" : "s") + "\t" +
            (v.isNumber ? std::to_string(v.number) : Escape(v.text)) + "\n";
  }
  std::string file = RegistryFile();
  size_t slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeFolders(file.substr(0, slash));
  std::string temp = file + ".new";
  if (WriteWholeFile(temp, text.data(), text.size()) && RenamePath(temp, file)) return true;
  // The store on the disk stays as it was; the change lives on in memory for
  // this run.
  const int error = errno;
  RemoveFile(temp);
  DebugOutput("The settings store '" + file + "' cannot be written: " + strerror(error) + "\n");
  return false;
}

}  // namespace

void SetRegistryFile(const std::string& path) {
  TheStore().file = path;
  TheStore().loaded = false;
}

std::string RegistryFile() {
  if (!TheStore().file.empty()) return TheStore().file;
  if (const char* v = getenv("KO_REGISTRY_FILE"); v && *v) return v;
  if (const char* v = getenv("XDG_CONFIG_HOME"); v && *v) return std::string(v) + "/kestra/registry";
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/kestra/registry";
}

void RegistryReload() { TheStore().loaded = false; }

bool RegistryGetString(const std::string& key, const std::string& name, std::string* out) {
  Load();
  auto it = TheStore().values.find({Lower(key), Lower(name)});
  if (it == TheStore().values.end() || it->second.isNumber) return false;
  *out = it->second.text;
  return true;
}

bool RegistryKeyExists(const std::string& key) {
  Load();
  auto it = TheStore().values.lower_bound({Lower(key), std::string()});
  return it != TheStore().values.end() && it->first.first == Lower(key);
}

bool RegistryGetNumber(const std::string& key, const std::string& name, uint32_t* out) {
  Load();
  auto it = TheStore().values.find({Lower(key), Lower(name)});
  if (it == TheStore().values.end() || !it->second.isNumber) return false;
  *out = it->second.number;
  return true;
}

bool RegistrySetString(const std::string& key, const std::string& name, const std::string& value) {
  Load();
  Value v;
  v.text = value;
  TheStore().values[{Lower(key), Lower(name)}] = v;
  return Save();
}

bool RegistrySetNumber(const std::string& key, const std::string& name, uint32_t value) {
  Load();
  Value v;
  v.isNumber = true;
  v.number = value;
  TheStore().values[{Lower(key), Lower(name)}] = v;
  return Save();
}

bool RegistryDelete(const std::string& key, const std::string& name) {
  Load();
  if (TheStore().values.erase({Lower(key), Lower(name)}) == 0) return false;
  return Save();
}

}  // namespace plat
