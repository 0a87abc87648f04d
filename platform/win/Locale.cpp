/*
 * Answers GetLocaleInfoA for two fields only, the English language name and the two-letter code,
 * from a fixed table keyed by primary language id. For the default locales the language comes from
 * the name set through SetUserLocaleName or, without one, from the user's LC_ALL, LC_MESSAGES and
 * LANG, in that order. Other locale ids are matched on their low ten bits. The override name is
 * shared by all threads under one mutex.
 */
#include "platform/win/Locale.h"

#include "platform/win/NameFold.h"
#include "platform/win/Shell.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#define ERROR_INVALID_FLAGS 1004L

namespace {

struct Language {
    const char* code;  // ISO 639-1
    WORD primary;      // the primary language id of a locale id
    const char* name;  // its English name
};

// Looking up by locale id takes the first entry with that id, so 0x14 answers "nb". Looking up by
// code finds Norwegian for both "nb" and "no".
const Language kLanguages[] = {
    {"ar", 0x01, "Arabic"},    {"bg", 0x02, "Bulgarian"},  {"ca", 0x03, "Catalan"},   {"zh", 0x04, "Chinese"},
    {"cs", 0x05, "Czech"},     {"da", 0x06, "Danish"},     {"de", 0x07, "German"},    {"el", 0x08, "Greek"},
    {"en", 0x09, "English"},   {"es", 0x0A, "Spanish"},    {"fi", 0x0B, "Finnish"},   {"fr", 0x0C, "French"},
    {"he", 0x0D, "Hebrew"},    {"hu", 0x0E, "Hungarian"},  {"it", 0x10, "Italian"},   {"ja", 0x11, "Japanese"},
    {"ko", 0x12, "Korean"},    {"nl", 0x13, "Dutch"},      {"nb", 0x14, "Norwegian"}, {"no", 0x14, "Norwegian"},
    {"pl", 0x15, "Polish"},    {"pt", 0x16, "Portuguese"}, {"ro", 0x18, "Romanian"},  {"ru", 0x19, "Russian"},
    {"sv", 0x1D, "Swedish"},   {"th", 0x1E, "Thai"},       {"tr", 0x1F, "Turkish"},   {"uk", 0x22, "Ukrainian"},
    {"vi", 0x2A, "Vietnamese"},
};

std::mutex g_lock;
std::string g_override;

// The language code of the user's locale ("zh" of "zh_CN.UTF-8").
std::string UserLanguageCode()
{
    // A non-empty override stops the loop below before it reads any variable. The first variable
    // that is set and non-empty wins.
    std::string name;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        name = g_override;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!name.empty())
            break;
        // The user's, not what this program set for the toolkit's words.
        const char* value = tavrin::win::UserEnvironment(variable);
        if (value && *value)
            name = value;
    }
    // The code is everything before the first '_', '.' or '@'; "zh_CN.UTF-8" gives "zh". A name
    // without any of them is kept whole, because substr up to npos takes the rest.
    const std::string code = tavrin::win::FoldName(name.substr(0, name.find_first_of("_.@")));
    // No name at all, or one that folds to "c" or "posix", counts as English.
    if (code.empty() || code == "c" || code == "posix")
        return "en";
    return code;
}

} // namespace

void tavrin::win::SetUserLocaleName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_override = name;
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size)
{
    // Only the low 28 bits name the field, so modifier flags in the high four bits do not make a
    // valid request fail.
    type &= 0x0FFFFFFF; // LOCALE_NOUSEROVERRIDE and friends
    if (type != LOCALE_SENGLANGUAGE && type != LOCALE_SISO639LANGNAME) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // A size of 0 is a length query and may come with a null buffer.
    if (size < 0 || (size > 0 && !data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Language* language = nullptr;
    std::string code;
    // An unlisted code leaves language null. Both fields then answer with the code itself, as the
    // comment below says.
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0) {
        code = UserLanguageCode();
        for (const Language& l : kLanguages)
            if (code == l.code)
                language = &l;
    } else {
        // Only the primary id counts: 0x0409 and 0x0809 both mask to 0x09 and give English.
        for (const Language& l : kLanguages)
            if ((locale & 0x3FF) == l.primary && !language)
                language = &l;
        if (!language) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    // A language without an entry answers with its code.
    const std::string text = type == LOCALE_SENGLANGUAGE ? (language ? language->name : code)
                                                        : (language ? language->code : code);
    // The count includes the terminating NUL: "English" needs 8.
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(data, text.c_str(), static_cast<size_t>(needed));
    return needed;
}
