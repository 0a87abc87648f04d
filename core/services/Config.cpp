#include "core/services/Config.h"

#include "core/services/DamageNotices.h"
#include "core/services/FolderUtil.h"
#include "core/services/Password.h"
#include "core/services/XmlFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/win/SystemMetrics.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Spellings as the file has always had them: the section of key 2 with a
// capital P, "dispaly_number" for key 11.
const tavrin::ConfigKey kKeys[CFG_KEY_COUNT] = {
    {"style", "cur_style", "Office XP"},
    {"placement", "x", "0"},
    {"Placement", "y", "0"},
    {"placement", "cx", "0"},
    {"placement", "cy", "0"},
    {"placement", "pane_1_w", "0"},
    {"placement", "pane_1_1_h", "0"},
    {"placement", "pane_1_2_visible", "1"},
    {"placement", "pane_2_2_h", "0"},
    {"placement", "pane_2_2_visible", "1"},
    {"placement", "pane_2_1_1_h", "0"},
    {"message_list", "dispaly_number", "5000"},
    {"proxy", "host", ""},
    {"proxy", "port", ""},
    {"proxy", "username", ""},
    {"proxy", "password", ""},
    {"misc", "cur_visible", "0"},
    {"read", "timeout", "3"},
    {"update", "period", "30"},
    {"update", "message", "1"},
    {"update", "picture", "2"},
    {"update", "contact", "1"},
    {"update", "private_message", "1"},
    {"update", "other_info", "1"},
    {"update", "after_startup", "1"},
    {"update", "new_info_popup", "1"},
    {"compose", "preview", "1"},
    {"style", "view_message_number", "1"},
    {"startup", "minimized", "0"},
    {"app_update", "startup", "1"},
    {"app_update", "stable_only", "0"},
    {"other", "minimize_hidden", "1"},
    {"other", "single_tavrin", "0"},
    {"other", "time_zone", "0"},
};

struct ConfigState {
    // Recursive: SetConfigInt holds it while it calls SetConfig.
    std::recursive_mutex lock;
    std::unique_ptr<CXmlFile> document;
    CString path;
    bool writeFailed = false;   // told in the log once per run
    bool failureShown = false;  // handed to the user once per run
};

ConfigState& State()
{
    static ConfigState* state = new ConfigState; // lives until exit, used by exit-time code too
    return *state;
}

bool FindKey(CXmlFile& file, const tavrin::ConfigKey& row, bool create);

// The value under the cursor as damage may have left it: only text, in
// GBK, without control bytes and of a length a setting can have.
bool IsSoundValue(CXmlFile& file)
{
    CXmlNode node = file.GetNode();
    for (CXmlChildIterator it = node.ChildrenBegin(); it != node.ChildrenEnd(); ++it) {
        const XmlNodeType type = it->GetType();
        if (type != XmlPcdata && type != XmlCdata)
            return false;
    }
    const CString value = file.GetData();
    if (value.GetLength() > 1024)
        return false;
    for (char c : value.View()) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F)
            return false;
    }
    return value.IsEmpty() ||
           MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, value.GetString(), value.GetLength(), nullptr, 0) > 0;
}

// What a salvage could not read back and set to the default.
struct Fallen {
    int count = 0;
    bool proxy = false;
};

// A damaged file's document holds whatever the damage made of it: only the
// settings the program knows go on, with the values that survived or the
// defaults, so junk is never written back.
Fallen Salvage(CXmlFile& file)
{
    Fallen fallen;
    CString values[CFG_KEY_COUNT];
    for (int id = 0; id < CFG_KEY_COUNT; ++id) {
        const tavrin::ConfigKey& row = *tavrin::GetConfigKey(id);
        if (FindKey(file, row, false) && IsSoundValue(file)) {
            values[id] = file.GetData();
            continue;
        }
        values[id] = row.defaultValue;
        ++fallen.count;
        fallen.proxy = fallen.proxy || (id >= CFG_PROXY_HOST && id <= CFG_PROXY_PASSWORD);
    }
    file.Clear();
    for (int id = 0; id < CFG_KEY_COUNT; ++id) {
        if (FindKey(file, *tavrin::GetConfigKey(id), true))
            file.SetData(values[id]);
    }
    return fallen;
}

// The user's line about a salvaged file: it names the defaults only where
// settings fell back to them, and the proxy only when it was among them.
CString SalvageNotice(const CString& shown, const Fallen& fallen)
{
    CString what;
    if (fallen.count == 0)
        what = "设置都已读出.";
    else
        what.Format("%s恢复为默认值%s, 请在 文件 > 选项 中查看.",
                    fallen.count == CFG_KEY_COUNT ? "设置都已" : "读出的设置照旧, 其余设置",
                    fallen.proxy ? "(代理服务器也在其中)" : "");
    CString line;
    line.Format("设置文件%s已损坏, 原文件另存为%s.damaged. %s", static_cast<const char*>(shown),
                static_cast<const char*>(shown), static_cast<const char*>(what));
    return line;
}

CXmlFile& Document(ConfigState& state)
{
    if (!state.document) {
        state.path = GetAppDir() + "\\config.xml";
        state.document = std::make_unique<CXmlFile>();
        // No real settings file comes near this size.
        state.document->SetSizeLimit(1024 * 1024);
        // It holds the proxy password.
        state.document->SetOwnerOnly(TRUE);
        MakeOwnerOnly(state.path);
        // A file that exists but cannot be read gives an empty document and
        // is never written over in this run: it still holds the settings.
        // A damaged one is kept beside as config.xml.damaged first.
        state.document->Load(state.path, TRUE);
        if (state.document->IsDamaged()) {
            const Fallen fallen = Salvage(*state.document);
            tavrin::AddDamageNotice(SalvageNotice(tavrin::ShownPath(state.path), fallen));
            fprintf(stderr, "config: %s is damaged; what could be read is used, the old file is kept as %s.damaged\n",
                    tavrin::NativePath(state.path.View()).c_str(), tavrin::NativePath(state.path.View()).c_str());
        }
    }
    return *state.document;
}

// Places the cursor on the key's element; creates the missing elements when
// asked.
bool FindKey(CXmlFile& file, const tavrin::ConfigKey& row, bool create)
{
    file.ResetPos();
    return file.FindChildElem("config", create) && file.FindChildElem(row.section, create) &&
           file.FindChildElem(row.key, create);
}

} // namespace

namespace tavrin {

const ConfigKey* GetConfigKey(int id)
{
    return id >= 0 && id < CFG_KEY_COUNT ? &kKeys[id] : nullptr;
}

void ReloadConfig()
{
    ConfigState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    state.document.reset();
    state.writeFailed = false;
    state.failureShown = false;
}

BOOL TakeConfigWriteFailure(CString& path)
{
    ConfigState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (!state.writeFailed || state.failureShown)
        return FALSE;
    state.failureShown = true;
    path = state.path;
    return TRUE;
}

} // namespace tavrin

CString GetConfig(int id)
{
    const tavrin::ConfigKey* row = tavrin::GetConfigKey(id);
    if (!row)
        return CString();
    ConfigState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    CXmlFile& file = Document(state);
    CString value = FindKey(file, *row, false) ? file.GetData() : CString(row->defaultValue);
    if ((id == CFG_PLACEMENT_CX || id == CFG_PLACEMENT_CY) && value == "0")
        value.Format("%d", GetSystemMetrics(id == CFG_PLACEMENT_CX ? SM_CXSCREEN : SM_CYSCREEN));
    if (id == CFG_PROXY_PASSWORD)
        value = DecryptPassword(value);
    return value;
}

void SetConfig(int id, CString value)
{
    const tavrin::ConfigKey* row = tavrin::GetConfigKey(id);
    if (!row)
        return;
    ConfigState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (id == CFG_PROXY_PASSWORD)
        value = EncryptPassword(value);
    CXmlFile& file = Document(state);
    if (!FindKey(file, *row, true))
        return;
    file.SetData(value);
    // Atomic; a failure or a kept file leaves the old file and the value in memory.
    if (!file.Save() && !state.writeFailed) {
        state.writeFailed = true;
        fprintf(stderr, "config: cannot write %s; changed settings last until exit\n",
                tavrin::NativePath(state.path.View()).c_str());
    }
}

void SetConfigInt(int id, int value)
{
    ConfigState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    CString text;
    text.Format("%d", value);
    SetConfig(id, text);
}
