// The registry on one text file: read whole when a key opens, rewritten atomically when a key that set
// values closes.
//
// Index:
//   [File format]   text form of keys and values, escapes
//   [File access]   path, reading (damaged files set aside), atomic writing
//   [Calls]         RegCreateKeyEx, RegQueryValueEx, RegSetValueEx, RegCloseKey (which writes)
//
// The file:
//   Pulsemill Registry 1
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Norwick\Pulsemill Demo\7]
//   "Default BPM Setting"=dword:00000073
//   "Language"=sz:"English"
// Names and texts are quoted: printable ASCII stands as it is except '\' and '"', which are escaped
// with a backslash; \n, \r and \t, and every other byte as \xNN. An sz text omits the zero byte that
// ends every REG_SZ value.
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

// A key of the file, and an open key: its values as the file held them when it was opened.
struct RegistryKey
{
    std::string path; // "HKEY_LOCAL_MACHINE\..." as written in the file
    struct Value
    {
        std::string name;
        DWORD type = 0;
        std::string data; // the exact bytes
    };
    std::vector<Value> values;
    // Set through this key and differing from what the file held; written when the key closes.
    std::vector<Value> pending;
    bool writable = true;
};

namespace {

RegistryKey g_localMachine{"HKEY_LOCAL_MACHINE", {}, {}, true};

} // namespace

const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;

namespace {

using Value = RegistryKey::Value;

// A file larger than this is no registry of ours.
constexpr std::uintmax_t kMaxFileSize = 64u << 20;
constexpr const char* kMagic = "Pulsemill Registry 1";

// Key and value names compare as Windows compares them: ASCII letters ignoring case.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        const unsigned char la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const unsigned char lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb)
            return false;
    }
    return true;
}

template <class T> T* FindNamed(std::vector<T>& list, std::string T::*field, const std::string& name)
{
    for (T& item : list)
        if (SameName(item.*field, name))
            return &item;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// [File format]
// ---------------------------------------------------------------------------------------------------

// The whole file: every key with its values, in file order.
struct Document
{
    using Key = RegistryKey;
    std::vector<Key> keys;
};

std::string Quote(const std::string& bytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == '\\' || b == '"') {
            out += '\\';
            out += c;
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    out += '"';
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at line[pos]; pos ends past the closing quote.
bool Unquote(const std::string& line, size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return false;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (pos + 2 >= line.size())
                return false;
            const int high = HexDigit(line[pos + 1]);
            const int low = HexDigit(line[pos + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

std::string DwordBytes(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

uint32_t DwordOf(const std::string& bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// `"name"=dword:0000001f` or `"name"=sz:"text"`.
bool ParseValueLine(const std::string& line, Value& value)
{
    size_t pos = 0;
    if (!Unquote(line, pos, value.name) || pos >= line.size() || line[pos] != '=')
        return false;
    const std::string rest = line.substr(pos + 1);
    if (rest.rfind("dword:", 0) == 0) {
        const std::string digits = rest.substr(6);
        if (digits.size() != 8)
            return false;
        uint32_t number = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            number = number * 16 + static_cast<uint32_t>(d);
        }
        value.type = REG_DWORD;
        value.data = DwordBytes(number);
        return true;
    }
    if (rest.rfind("sz:", 0) == 0) {
        size_t textPos = 3;
        if (!Unquote(rest, textPos, value.data) || textPos != rest.size())
            return false;
        value.type = REG_SZ;
        value.data += '\0';
        return true;
    }
    return false;
}

// Fills doc from the file's text; on failure badLine is the first line that could not be read.
bool ParseDocument(const std::string& text, Document& doc, int& badLine)
{
    doc.keys.clear();
    badLine = 0;
    if (text.empty())
        return true;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    Document::Key* current = nullptr;
    while (std::getline(lines, line)) {
        ++number;
        badLine = number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1) {
            if (line != kMagic)
                return false;
            continue;
        }
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (line.size() < 3 || line.back() != ']')
                return false;
            const std::string path = line.substr(1, line.size() - 2);
            current = FindNamed(doc.keys, &Document::Key::path, path);
            if (!current) {
                doc.keys.push_back({path, {}, {}, true});
                current = &doc.keys.back();
            }
            continue;
        }
        Value value;
        if (!current || !ParseValueLine(line, value))
            return false;
        // A name given twice: the later line holds.
        if (Value* old = FindNamed(current->values, &Value::name, value.name))
            *old = std::move(value);
        else
            current->values.push_back(std::move(value));
    }
    badLine = 0;
    return true;
}

std::string PrintDocument(const Document& doc)
{
    std::string text = std::string(kMagic) + "\n";
    for (const Document::Key& key : doc.keys) {
        text += "[" + key.path + "]\n";
        for (const Value& value : key.values) {
            text += Quote(value.name) + "=";
            if (value.type == REG_DWORD) {
                char digits[16];
                std::snprintf(digits, sizeof(digits), "%08x", DwordOf(value.data));
                text += "dword:" + std::string(digits) + "\n";
            } else {
                // Every REG_SZ ends in its zero byte, which the text leaves out.
                text += "sz:" + Quote(value.data.substr(0, value.data.size() - 1)) + "\n";
            }
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// [File access]
// ---------------------------------------------------------------------------------------------------

// One reader or writer of the file at a time, so a write never builds on a half-done one.
std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

struct LoadedFile
{
    Document doc;
    // False when the file exists but could neither be read nor set aside: a write would destroy it.
    bool writable = true;
};

// Moves a damaged file out of the way under a name of its own; it is never deleted.
bool SetAside(const std::string& path, int badLine)
{
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path + ".damaged-" + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        fs::rename(path, aside, ec);
        if (ec)
            break;
        DebugLog("Registry file %s is damaged at line %d: kept as %s, settings take their defaults\n",
                 path.c_str(), badLine, aside.c_str());
        return true;
    }
    DebugLog("Registry file %s is damaged at line %d and could not be set aside: settings take their "
             "defaults and are not saved\n", path.c_str(), badLine);
    return false;
}

LoadedFile LoadFile(const std::string& path)
{
    LoadedFile loaded;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        return loaded;

    std::string text;
    bool read = false;
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(path, ec);
        std::ifstream in(path, std::ios::binary);
        if (!ec && in) {
            if (size > kMaxFileSize)
                return {{}, SetAside(path, 0)};
            std::ostringstream contents;
            contents << in.rdbuf();
            read = !in.bad();
            text = contents.str();
        }
    }
    if (!read) {
        DebugLog("Registry file %s cannot be read: settings take their defaults and are not saved\n",
                 path.c_str());
        loaded.writable = false;
        return loaded;
    }
    int badLine = 0;
    if (!ParseDocument(text, loaded.doc, badLine)) {
        loaded.doc.keys.clear();
        loaded.writable = SetAside(path, badLine);
    }
    return loaded;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes a temporary file beside the target, flushes it to the disk and renames it over the target,
// so the file is always either the old one or the new one.
bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);

    std::string temp = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        DebugLog("Registry file %s cannot be written: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        DebugLog("Registry file %s cannot be written: %s\n", path.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Key names: printable ASCII without backslashes, one or more per component.
bool ValidKeyPath(const std::string& subKey)
{
    if (subKey.empty())
        return true;
    char previous = '\\';
    for (const char c : subKey) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || (c == '\\' && previous == '\\'))
            return false;
        previous = c;
    }
    return previous != '\\';
}

} // namespace

std::string RegistryFilePath()
{
    if (const char* named = getenv("PULSEMILL_REGISTRY"); named && *named)
        return named;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    if (const char* config = getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/Pulsemill/registry";
    std::string home;
    if (const char* h = getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        home = user->pw_dir;
    return (home.empty() ? std::string(".") : home) + "/.config/Pulsemill/registry";
}

// ---------------------------------------------------------------------------------------------------
// [Calls]
// ---------------------------------------------------------------------------------------------------

LONG RegCreateKeyEx(HKEY parent, const char* subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!parent)
        return ERROR_INVALID_HANDLE;
    if (!subKey || !ValidKeyPath(subKey))
        return ERROR_INVALID_PARAMETER;

    auto* key = new RegistryKey;
    key->path = *subKey ? parent->path + "\\" + subKey : parent->path;
    std::lock_guard<std::mutex> hold(FileLock());
    LoadedFile loaded = LoadFile(RegistryFilePath());
    if (Document::Key* stored = FindNamed(loaded.doc.keys, &Document::Key::path, key->path))
        key->values = std::move(stored->values);
    key->writable = loaded.writable;
    *result = key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, uint8_t* data, DWORD* size)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    const Value* value = FindNamed(key->values, &Value::name, name ? name : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    const DWORD needed = static_cast<DWORD>(value->data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const uint8_t* data, DWORD size)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_ACCESS_DENIED;
    if ((type != REG_DWORD && type != REG_SZ) || (type == REG_DWORD && size != 4) || (!data && size > 0))
        return ERROR_INVALID_PARAMETER;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;

    Value value{name ? name : "", type, data ? std::string(reinterpret_cast<const char*>(data), size) : ""};
    if (type == REG_SZ && (value.data.empty() || value.data.back() != '\0'))
        value.data += '\0';

    Value* old = FindNamed(key->values, &Value::name, value.name);
    if (old && old->type == value.type && old->data == value.data)
        return ERROR_SUCCESS; // the file holds it already: nothing to write
    if (old) {
        // The stored spelling of the name stays, as it would on a case-insensitive store.
        value.name = old->name;
        old->type = value.type;
        old->data = value.data;
    } else {
        key->values.push_back(value);
    }
    if (Value* waiting = FindNamed(key->pending, &Value::name, value.name)) {
        waiting->type = value.type;
        waiting->data = std::move(value.data);
    } else {
        key->pending.push_back(std::move(value));
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    LONG result = ERROR_SUCCESS;
    if (!key->pending.empty()) {
        // Built on the file as it is now, so values written through other open keys are kept.
        std::lock_guard<std::mutex> hold(FileLock());
        const std::string path = RegistryFilePath();
        LoadedFile loaded = LoadFile(path);
        Document::Key* stored = FindNamed(loaded.doc.keys, &Document::Key::path, key->path);
        if (!stored) {
            loaded.doc.keys.push_back({key->path, {}, {}, true});
            stored = &loaded.doc.keys.back();
        }
        for (Value& value : key->pending) {
            // A name set again in other letters keeps the spelling the file has.
            if (Value* old = FindNamed(stored->values, &Value::name, value.name)) {
                old->type = value.type;
                old->data = std::move(value.data);
            } else {
                stored->values.push_back(std::move(value));
            }
        }
        if (!loaded.writable || !WriteFileAtomically(path, PrintDocument(loaded.doc)))
            result = ERROR_ACCESS_DENIED;
    }
    delete key;
    return result;
}
