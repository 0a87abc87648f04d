/*
 * Implements the automation layer (length-prefixed strings, variants, one-dimensional arrays,
 * class-id parsing) and control containment. The containment hosts exactly one control class, the
 * WebBrowser, on top of the program's browser engine windows. A control is made through
 * CWnd::CreateControl or a dialog template's class id. Either way ContainerOf finds or makes the
 * parent's container, the container makes a site, and the site creates a browser-class child
 * window and fetches its shared WebBrowserObject from a per-window map. The site then hands the
 * engine its host answers and a BeforeNavigate callback, which the site's destructor withdraws
 * again. Three process-wide maps join these pieces: browser objects by window, sites by control
 * window, and orphan containers; the first two are each guarded by their own mutex.
 */
#include "platform/mfc/OleControl.h"

#include "platform/browser/BrowserWindow.h"
#include "platform/win/Dialog.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID IID_IDocHostUIHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const IID IID_IDocHostUIHandler2 = {0x3050F6D0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IDocHostShowUI = {0xC4D244B0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// Strings, variants, arrays

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    // The length is stored in the sizeof(UINT) bytes just before the returned pointer, and a
    // terminating zero follows the text. A length of 5 therefore allocates 4 + 5 + 1 = 10 bytes on
    // a 4-byte UINT. The length counts bytes, since OLECHAR is char.
    auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + length + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, &length, sizeof length);
    // The caller gets the address past the prefix, so SysStringLen and SysFreeString must step
    // back by sizeof(UINT) to find the block.
    BSTR result = block + sizeof(UINT);
    if (text)
        std::memcpy(result, text, length);
    else
        std::memset(result, 0, length);
    // Terminating the text makes a BSTR usable as a plain C string even when text held no zero
    // within its length.
    result[length] = '\0';
    return result;
}

BSTR SysAllocString(LPCOLESTR text)
{
    // A null text gives a null BSTR. An empty text gives a real, zero-length allocation.
    return text ? SysAllocStringLen(text, static_cast<UINT>(std::strlen(text))) : nullptr;
}

UINT SysStringLen(BSTR text)
{
    // A null BSTR reports length 0, the same as an empty one.
    UINT length = 0;
    if (text)
        std::memcpy(&length, text - sizeof(UINT), sizeof length);
    return length;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(text - sizeof(UINT));
}

void VariantInit(VARIANT* var) { std::memset(var, 0, sizeof *var); }

// Frees only what the variant owns: a BSTR, an interface reference, or an array held by value.
// By-reference values are left alone. The variant ends up zeroed and VT_EMPTY whatever it held.
HRESULT VariantClear(VARIANT* var)
{
    if (!var)
        return E_INVALIDARG;
    switch (var->vt) {
    case VT_BSTR: SysFreeString(var->bstrVal); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (var->punkVal)
            var->punkVal->Release();
        break;
    default:
        // A by-reference array belongs to someone else, so only by-value arrays are destroyed
        // here.
        if ((var->vt & VT_ARRAY) && !(var->vt & VT_BYREF))
            SafeArrayDestroy(var->parray);
        break;
    }
    VariantInit(var);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // Copying onto itself must stop here, because the clear below would free the very data about
    // to be copied.
    if (dest == src)
        return S_OK;
    // dest is cleared first, then receives a bitwise copy of src; the cases below replace shared
    // parts with owned ones.
    VariantClear(dest);
    *dest = *src;
    switch (src->vt) {
    case VT_BSTR:
        // The string is duplicated by its stored length. A null source BSTR therefore becomes an
        // empty, non-null string in dest.
        dest->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (dest->punkVal)
            dest->punkVal->AddRef();
        break;
    default:
        // Only arrays held by value are deep-copied; a by-reference array keeps pointing at the
        // caller's array.
        if ((src->vt & VT_ARRAY) && !(src->vt & VT_BYREF) && src->parray) {
            SAFEARRAY* from = src->parray;
            // The new array keeps the source's lower bound and count. It can only be made for the
            // element types SafeArrayCreateVector accepts, so any other element type ends with
            // dest emptied and E_OUTOFMEMORY.
            dest->parray = SafeArrayCreateVector(static_cast<VARTYPE>(src->vt & ~VT_ARRAY), from->rgsabound[0].lLbound,
                                                 from->rgsabound[0].cElements);
            if (!dest->parray) {
                VariantInit(dest);
                return E_OUTOFMEMORY;
            }
            // The element data is copied as raw bytes. For example, 3 VT_I2 elements copy 2 * 3 =
            // 6 bytes. The lock count is not copied, so the new array starts unlocked.
            std::memcpy(dest->parray->pvData, from->pvData, size_t{from->cbElements} * from->rgsabound[0].cElements);
        }
        break;
    }
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    // Arrays of plain values only: bytes, shorts and longs.
    ULONG size = vt == VT_UI1 ? 1 : vt == VT_I2 ? 2 : (vt == VT_I4 || vt == VT_UI4) ? 4 : 0;
    // Any other element type gets no array at all.
    if (!size)
        return nullptr;
    auto* array = new SAFEARRAY{};
    array->cDims = 1;
    array->cbElements = size;
    array->rgsabound[0] = SAFEARRAYBOUND{elements, lowerBound};
    // At least one byte is allocated, so even an empty vector has non-null data; a 0-element byte
    // array is what FireBeforeNavigate passes when nothing was posted.
    array->pvData = std::calloc(std::max<size_t>(size_t{elements} * size, 1), 1);
    if (!array->pvData) {
        delete array;
        return nullptr;
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    // A locked array is not freed; callers must pair each SafeArrayAccessData with
    // SafeArrayUnaccessData first.
    if (array->cLocks)
        return static_cast<HRESULT>(0x8002000DL); // DISP_E_ARRAYISLOCKED
    std::free(array->pvData);
    delete array;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data)
        return E_INVALIDARG;
    // Each access adds one lock. SafeArrayDestroy refuses while any lock is left.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    if (!array || !array->cLocks)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || dim != 1 || !bound)
        return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The upper bound is the lower bound plus count minus one. Lower bound 0 with 5 elements gives 4;
// lower bound 1 with 0 elements gives 0, below the lower bound.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || dim != 1 || !bound)
        return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound + static_cast<LONG>(array->rgsabound[0].cElements) - 1;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    // {8-4-4-4-12}
    if (std::strlen(text) != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return CO_E_CLASSSTRING;
    // Reads a fixed number of hex digits starting at a given position, accepting either letter
    // case. It fails on the first character that is not a hex digit.
    auto hex = [&](int at, int digits, unsigned long long* value) {
        *value = 0;
        for (int i = 0; i < digits; ++i) {
            char c = text[at + i];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                return false;
            *value = *value * 16 + static_cast<unsigned>(d);
        }
        return true;
    };
    unsigned long long v1, v2, v3, v4, v5;
    // The five groups begin right after the brace and each dash: at 1, 10, 15, 20 and 25, holding
    // 8, 4, 4, 4 and 12 digits.
    if (!hex(1, 8, &v1) || !hex(10, 4, &v2) || !hex(15, 4, &v3) || !hex(20, 4, &v4) || !hex(25, 12, &v5))
        return CO_E_CLASSSTRING;
    clsid->Data1 = static_cast<DWORD>(v1);
    clsid->Data2 = static_cast<WORD>(v2);
    clsid->Data3 = static_cast<WORD>(v3);
    // The 4-digit group fills the first two bytes of Data4 high byte first. For example, 0x1234
    // gives 0x12 then 0x34.
    clsid->Data4[0] = static_cast<BYTE>(v4 >> 8);
    clsid->Data4[1] = static_cast<BYTE>(v4);
    // The 12-digit group is six bytes, taken highest first: i = 0 shifts by 40 bits, i = 5 by 0.
    for (int i = 0; i < 6; ++i)
        clsid->Data4[2 + i] = static_cast<BYTE>(v5 >> (8 * (5 - i)));
    return S_OK;
}

COleVariant::COleVariant(const COleVariant& other)
{
    VariantInit(this);
    VariantCopy(this, &other);
}

COleVariant::COleVariant(LPCTSTR text)
{
    VariantInit(this);
    vt = VT_BSTR;
    // A null text still gives a VT_BSTR holding an empty string, never a null BSTR.
    bstrVal = SysAllocString(text ? text : "");
}

COleVariant::COleVariant(LONG value, VARTYPE type)
{
    VariantInit(this);
    // Any type other than VT_BOOL or VT_I2 is stored as VT_I4. A VT_BOOL value becomes
    // VARIANT_TRUE (-1) for every nonzero input.
    vt = type == VT_BOOL ? VT_BOOL : type == VT_I2 ? VT_I2 : VT_I4;
    if (vt == VT_BOOL)
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    else if (vt == VT_I2)
        iVal = static_cast<SHORT>(value);
    else
        lVal = value;
}

COleVariant& COleVariant::operator=(const COleVariant& other)
{
    VariantCopy(this, &other);
    return *this;
}

// The browser's object

namespace {

// The text a VARIANT argument holds (by value or by reference), or null.
const char* VariantText(const VARIANT* var)
{
    if (!var)
        return nullptr;
    // A variant passed by reference is followed down to the variant it points at, for as many
    // levels as there are.
    if (var->vt == (VT_VARIANT | VT_BYREF))
        return VariantText(var->pvarVal);
    if (var->vt == VT_BSTR)
        return var->bstrVal;
    if (var->vt == (VT_BSTR | VT_BYREF))
        return var->pbstrVal ? *var->pbstrVal : nullptr;
    return nullptr;
}

LONG VariantLong(const VARIANT* var, bool* ok)
{
    *ok = true;
    if (var && var->vt == (VT_VARIANT | VT_BYREF))
        return VariantLong(var->pvarVal, ok);
    if (var && var->vt == VT_I4)
        return var->lVal;
    if (var && var->vt == VT_I2)
        return var->iVal;
    // VT_UI4 shares its bits with lVal, so large unsigned values come back as negative LONGs.
    if (var && var->vt == VT_UI4)
        return var->lVal;
    *ok = false;
    return 0;
}

VARIANT* VariantPointer(VARIANT* var)
{
    if (!var)
        return nullptr;
    if (var->vt == (VT_VARIANT | VT_BYREF))
        return var->pvarVal;
    // A by-reference variant is unwrapped by one level. VT_EMPTY and VT_ERROR, the marks of an
    // omitted optional argument, become null.
    return var->vt == VT_EMPTY || var->vt == VT_ERROR ? nullptr : var;
}

// The automation object of one browser window. It holds only the window handle and looks up the
// engine on every call, so once the window is gone each engine-backed method fails with E_FAIL.
class WebBrowserObject final : public IWebBrowser2 {
public:
    explicit WebBrowserObject(HWND hWnd) : m_hWnd(hWnd) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // All three interfaces are the same vtable, so one pointer answers them all.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2) {
            *object = static_cast<IWebBrowser2*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1, and that reference belongs to the Objects() map.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        tavrin::browser::Engine* engine = Engine();
        if (!engine)
            return E_FAIL;
        if (!URL)
            return E_INVALIDARG;
        return engine->Navigate(URL) ? S_OK : E_INVALIDARG;
    }
    HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* Target, VARIANT* PostData, VARIANT* Headers) override
    {
        const char* text = VariantText(URL);
        if (!text)
            return E_INVALIDARG;
        return Navigate(const_cast<BSTR>(text), Flags, Target, PostData, Headers);
    }
    HRESULT get_LocationURL(BSTR* LocationURL) override
    {
        if (!LocationURL)
            return E_POINTER;
        // A string is allocated even when there is no engine, so the caller must free *LocationURL
        // on E_FAIL too.
        tavrin::browser::Engine* engine = Engine();
        *LocationURL = SysAllocString(engine ? engine->GetLocationURL().c_str() : "");
        return engine ? S_OK : E_FAIL;
    }
    HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT*, VARIANT*) override
    {
        tavrin::browser::Engine* engine = Engine();
        if (!engine)
            return E_FAIL;
        using tavrin::browser::Command;
        Command command;
        switch (cmdID) {
        case OLECMDID_CUT: command = Command::Cut; break;
        case OLECMDID_COPY: command = Command::Copy; break;
        case OLECMDID_PASTE: command = Command::Paste; break;
        case OLECMDID_UNDO: command = Command::Undo; break;
        case OLECMDID_SELECTALL: command = Command::SelectAll; break;
        // Only these five commands reach the engine. The execution option and both in/out variants
        // are never read.
        default: return OLECMDERR_E_NOTSUPPORTED;
        }
        return engine->Exec(command) ? S_OK : E_FAIL;
    }
    HRESULT get_HWND(HWND* pHWND) override
    {
        if (!pHWND)
            return E_POINTER;
        *pHWND = m_hWnd;
        return S_OK;
    }

    // Dispatches by id to the typed methods above. Each argument is converted, by-reference
    // wrappers are unwrapped, and VT_EMPTY or VT_ERROR turns into a null pointer.
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD wFlags, DISPPARAMS* params, VARIANT* result, void*,
                   UINT*) override
    {
        VARIANTARG* args = params ? params->rgvarg : nullptr;
        UINT count = params ? params->cArgs : 0;
        // Missing trailing arguments (optional ones) count as omitted.
        auto arg = [&](UINT fromFirst, UINT) -> VARIANT* {
            // Arguments are stored last-first, so the k-th argument from the first sits at count -
            // 1 - k. With count = 3, argument 0 is at index 2, argument 2 at index 0, and argument
            // 3 is missing.
            return fromFirst < count ? &args[count - 1 - fromFirst] : nullptr;
        };
        switch (dispid) {
        case DISPID_WEBBROWSER_NAVIGATE: {
            if (count < 1)
                return DISP_E_BADPARAMCOUNT;
            const char* url = VariantText(arg(0, 5));
            if (!url)
                return DISP_E_TYPEMISMATCH;
            return Navigate(const_cast<BSTR>(url), VariantPointer(arg(1, 5)), VariantPointer(arg(2, 5)),
                            VariantPointer(arg(3, 5)), VariantPointer(arg(4, 5)));
        }
        case DISPID_WEBBROWSER_NAVIGATE2:
            if (count < 1)
                return DISP_E_BADPARAMCOUNT;
            return Navigate2(arg(0, 5), VariantPointer(arg(1, 5)), VariantPointer(arg(2, 5)),
                             VariantPointer(arg(3, 5)), VariantPointer(arg(4, 5)));
        case DISPID_WEBBROWSER_EXECWB: {
            if (count < 2)
                return DISP_E_BADPARAMCOUNT;
            bool okId = false, okOption = false;
            // Both the command id and the option must be integer variants; any other type gives
            // DISP_E_TYPEMISMATCH.
            LONG cmd = VariantLong(arg(0, 4), &okId);
            LONG option = VariantLong(arg(1, 4), &okOption);
            if (!okId || !okOption)
                return DISP_E_TYPEMISMATCH;
            return ExecWB(static_cast<OLECMDID>(cmd), static_cast<OLECMDEXECOPT>(option), VariantPointer(arg(2, 4)),
                          VariantPointer(arg(3, 4)));
        }
        case DISPID_WEBBROWSER_LOCATIONURL: {
            // LOCATIONURL is read-only here: only a property get is served.
            if (!(wFlags & DISPATCH_PROPERTYGET))
                return DISP_E_MEMBERNOTFOUND;
            BSTR url = nullptr;
            HRESULT hr = get_LocationURL(&url);
            // The result takes ownership of the string after its earlier contents are cleared.
            // Without a result slot the string is freed. Either way hr from get_LocationURL is
            // returned.
            if (result) {
                VariantClear(result);
                result->vt = VT_BSTR;
                result->bstrVal = url;
            } else {
                SysFreeString(url);
            }
            return hr;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    tavrin::browser::Engine* Engine() const
    {
        // Checking IsWindow first keeps a destroyed or reused-as-invalid handle from reaching the
        // engine lookup.
        return ::IsWindow(m_hWnd) ? tavrin::browser::GetBrowserEngine(m_hWnd) : nullptr;
    }
    HWND m_hWnd;
    std::atomic<ULONG> m_refs{1};
};

// The browser objects by window; one per window, the map holding a reference.
std::mutex g_objectsLock;
std::map<HWND, IWebBrowser2*>& Objects()
{
    // Allocated once and never destroyed, so the map stays usable during static destruction at
    // exit.
    static auto* objects = new std::map<HWND, IWebBrowser2*>;
    return *objects;
}

// Objects of windows that are gone are let go.
void PurgeObjects()
{
    // Dead windows are collected under the lock, but their objects are released only after it is
    // dropped.
    std::vector<IWebBrowser2*> gone;
    {
        std::lock_guard<std::mutex> guard(g_objectsLock);
        for (auto it = Objects().begin(); it != Objects().end();) {
            if (!::IsWindow(it->first)) {
                gone.push_back(it->second);
                it = Objects().erase(it);
            } else {
                ++it;
            }
        }
    }
    for (IWebBrowser2* object : gone)
        object->Release();
}

// The site's host answers, passed on to the engine.
void ApplyHostAnswers(HWND hWnd, COleControlSite* pSite)
{
    // Asks the site for the document host interfaces and turns their answers into the engine's
    // HostUi. Nothing is changed when the window has no engine or there is no site.
    tavrin::browser::Engine* engine = tavrin::browser::GetBrowserEngine(hWnd);
    if (!engine || !pSite)
        return;
    tavrin::browser::HostUi ui;
    // Both interfaces come from the site's interface map; a site whose class maps neither leaves
    // ui at its defaults.
    auto* handler = static_cast<IDocHostUIHandler*>(pSite->GetInterface(&IID_IDocHostUIHandler));
    auto* showUi = static_cast<IDocHostShowUI*>(pSite->GetInterface(&IID_IDocHostShowUI));
    if (handler) {
        DOCHOSTUIINFO info{};
        info.cbSize = sizeof info;
        // The border flag is only taken from a successful GetHostInfo: NO3DBORDER set means no
        // sunken edge.
        if (handler->GetHostInfo(&info) == S_OK)
            ui.border3d = !(info.dwFlags & DOCHOSTUIFLAG_NO3DBORDER);
        IDispatch* external = nullptr;
        HRESULT hr = handler->GetExternal(&external);
        // Only the presence of an external object is recorded; the dispatch pointer is released at
        // once.
        ui.externalObject = hr == S_OK && external;
        if (external)
            external->Release();
        // The lambdas capture the raw host interface pointers. The site's destructor replaces the
        // engine's HostUi, so they are not used after the site is gone.
        ui.contextMenu = [handler](POINT pt) {
            return handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr) == S_OK;
        };
    }
    if (showUi) {
        ui.showMessage = [showUi, hWnd](const std::string& text) {
            LRESULT answer = 0;
            // ShowMessage takes non-const text, so the message is copied and the caption is a
            // writable empty array.
            std::string copy = text;
            char caption[] = "";
            return showUi->ShowMessage(hWnd, copy.data(), caption, MB_OK, nullptr, 0, &answer) == S_OK;
        };
    }
    // The page's sunken edge is the browser window's client edge.
    const LONG exStyle = ::GetWindowLongA(hWnd, GWL_EXSTYLE);
    // Only WS_EX_CLIENTEDGE is toggled; every other extended style bit is kept as it was.
    const LONG wanted = ui.border3d ? (exStyle | WS_EX_CLIENTEDGE) : (exStyle & ~static_cast<LONG>(WS_EX_CLIENTEDGE));
    // SWP_FRAMECHANGED makes the window recompute its frame, so the changed edge shows without a
    // move or resize.
    if (wanted != exStyle) {
        ::SetWindowLongA(hWnd, GWL_EXSTYLE, wanted);
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    engine->SetHostUi(std::move(ui));
}

// The browser's event before a navigation, offered to the window holding
// the control; the window's answer in Cancel decides.
void FireBeforeNavigate(COleControlSite* pSite, tavrin::browser::BeforeNavigate& event)
{
    // Events go to the container's permanent CWnd. A container made for a window without one has
    // nobody to ask, so the event keeps its own cancel value.
    CWnd* pWnd = CWnd::FromHandlePermanent(pSite->m_pCtrlCont ? pSite->m_pCtrlCont->m_hWnd : nullptr);
    if (!pWnd)
        return;
    COleVariant url(event.url.c_str());
    COleVariant flags(LONG{0}, VT_I4);
    COleVariant target("");
    COleVariant headers(event.headers.c_str());
    COleVariant posted;
    // Posted data travels as a byte array, with zero elements when nothing was posted.
    posted.vt = VT_ARRAY | VT_UI1;
    posted.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(event.postData.size()));
    // If the array could not be made, the variant is marked empty so its destructor has nothing to
    // destroy.
    if (!posted.parray)
        posted.vt = VT_EMPTY;
    else if (!event.postData.empty())
        std::memcpy(posted.parray->pvData, event.postData.data(), event.postData.size());
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // The seven parameters follow DISPID_BEFORENAVIGATE2 in reverse: args[6] is pDisp, args[5] to
    // args[1] are URL, Flags, TargetFrameName, PostData and Headers, and args[0] is Cancel.
    VARIANT args[7];
    for (VARIANT& v : args)
        VariantInit(&v);
    // Last argument first.
    args[6].vt = VT_DISPATCH;
    // No dispatch is offered for pDisp; handlers get a null pointer.
    args[6].pdispVal = nullptr;
    // These variants are passed by reference and keep ownership of their data; they free it when
    // this function returns. The args array itself owns nothing.
    VARIANT* byRef[5] = {&url, &flags, &target, &posted, &headers};
    for (int i = 0; i < 5; ++i) {
        args[5 - i].vt = VT_VARIANT | VT_BYREF;
        args[5 - i].pvarVal = byRef[i];
    }
    // The handler answers by writing through this pointer into cancel.
    args[0].vt = VT_BOOL | VT_BYREF;
    args[0].pboolVal = &cancel;
    DISPPARAMS params{args, nullptr, 7, 0};
    AFX_EVENT fired{DISPID_BEFORENAVIGATE2, &params};
    // The event is routed through the window's command handling with the site's control id, as
    // AFX_EVENT describes.
    pWnd->OnCmdMsg(pSite->m_nID, CN_EVENT, &fired, nullptr);
    // Any nonzero VARIANT_BOOL counts as cancelling, not only VARIANT_TRUE.
    event.cancel = cancel != VARIANT_FALSE;
}

// Sites by control window.
std::mutex g_sitesLock;
// Maps a control window to its site; entries are added in COleControlSite::CreateControl and
// removed in its destructor.
std::map<HWND, COleControlSite*>& Sites()
{
    static auto* sites = new std::map<HWND, COleControlSite*>;
    return *sites;
}

// Null until AfxEnableControlContainer runs, which AfxGetOccManager does on first use.
COccManager*& Manager()
{
    static COccManager* manager = nullptr;
    return manager;
}

// Containers of windows that have no object of their own, kept until the
// window is gone.
std::vector<COleControlContainer*>& OrphanContainers()
{
    // Owned here: they are deleted in ContainerOf once their window no longer exists.
    static auto* containers = new std::vector<COleControlContainer*>;
    return *containers;
}

// Gives the container for a parent window. A window with a permanent CWnd keeps it in m_pCtrlCont;
// any other window gets an orphan container, found again by handle.
COleControlContainer* ContainerOf(HWND hWndParent)
{
    auto& orphans = OrphanContainers();
    // Dead orphans are swept on every call, and each one deleted releases its sites.
    for (auto it = orphans.begin(); it != orphans.end();) {
        if (!::IsWindow((*it)->m_hWnd)) {
            delete *it;
            it = orphans.erase(it);
        } else {
            ++it;
        }
    }
    // A window object gets its container lazily, on the first control made inside it.
    if (CWnd* pWnd = CWnd::FromHandlePermanent(hWndParent)) {
        if (!pWnd->m_pCtrlCont)
            pWnd->m_pCtrlCont = AfxGetOccManager()->CreateContainer(pWnd);
        return pWnd->m_pCtrlCont;
    }
    for (COleControlContainer* pCont : orphans) {
        if (pCont->m_hWnd == hWndParent)
            return pCont;
    }
    COleControlContainer* pCont = AfxGetOccManager()->CreateContainer(nullptr);
    if (pCont) {
        // The container was made without a window object, so its handle is set here.
        pCont->m_hWnd = hWndParent;
        orphans.push_back(pCont);
    }
    return pCont;
}

// A template control given by class id.
HWND CreateTemplateControl(const tavrin::win::DialogControlRequest& request)
{
    CLSID clsid{};
    // Only class names that parse as a class id are handled; anything else gives no window.
    if (!request.className || FAILED(CLSIDFromString(request.className, &clsid)))
        return nullptr;
    COleControlContainer* pCont = ContainerOf(request.dialog);
    COleControlSite* pSite = nullptr;
    if (!pCont || !pCont->CreateControl(nullptr, clsid, request.text, request.style, request.rect, request.id, &pSite))
        return nullptr;
    // The template's extended styles replace the window's, except that the client edge chosen by
    // the site's host answers is kept. A template can add the edge but cannot remove it.
    if (request.exStyle) {
        // The template's styles beside the edge the site's answers gave.
        const LONG edge = ::GetWindowLongA(pSite->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE;
        ::SetWindowLongA(pSite->m_hWnd, GWL_EXSTYLE, static_cast<LONG>(request.exStyle) | edge);
    }
    // The control window has no CWnd of its own; GetControlUnknown can find its site later by
    // handle.
    return pSite->m_hWnd;
}

} // namespace

// The window must already host a browser engine; for any other window no object is made.
IWebBrowser2* tavrin::mfc::WebBrowserOf(HWND hWnd)
{
    if (!hWnd || !tavrin::browser::GetBrowserEngine(hWnd))
        return nullptr;
    // Called before taking the lock because PurgeObjects locks the same non-recursive mutex.
    // Clearing dead handles first keeps a reused handle from getting a stale object.
    PurgeObjects();
    std::lock_guard<std::mutex> guard(g_objectsLock);
    // The first lookup inserts a null entry, which is then filled with the new object and its
    // map-held reference.
    IWebBrowser2*& object = Objects()[hWnd];
    if (!object)
        object = new WebBrowserObject(hWnd);
    // This extra reference is the caller's, so a newly made object leaves here with a count of 2.
    object->AddRef();
    return object;
}

// The manager and containers

COleControlContainer* COccManager::CreateContainer(CWnd* pWnd) { return new COleControlContainer(pWnd); }

COleControlSite* COccManager::CreateSite(COleControlContainer* pCtrlCont) { return new COleControlSite(pCtrlCont); }

void AfxEnableControlContainer(COccManager* pOccManager)
{
    // Calling again with a different manager replaces it for later controls; existing containers
    // and sites are not touched.
    static COccManager defaultManager;
    Manager() = pOccManager ? pOccManager : &defaultManager;
    // Dialog templates naming a class id are routed to CreateTemplateControl from now on.
    tavrin::win::SetDialogClassControlFactory(&CreateTemplateControl);
}

COccManager* AfxGetOccManager()
{
    // Without an explicit call, the default manager is installed on first use.
    if (!Manager())
        AfxEnableControlContainer(nullptr);
    return Manager();
}

COleControlContainer::COleControlContainer(CWnd* pWnd) : m_pWnd(pWnd), m_hWnd(AfxHwndOf(pWnd)) {}

COleControlContainer::~COleControlContainer()
{
    // The container holds one reference on each site it created; each is dropped here.
    for (COleControlSite* pSite : m_sites)
        pSite->InternalRelease();
}

BOOL COleControlContainer::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle,
                                         const RECT& rect, UINT nID, COleControlSite** ppNewSite)
{
    // The container window may refuse the control by returning FALSE. It may also return TRUE with
    // a null site to leave the choice to the manager.
    COleControlSite* pSite = nullptr;
    // The container's window may make its own site; else the manager does.
    if (m_pWnd && !m_pWnd->CreateControlSite(this, &pSite, nID, clsid))
        return FALSE;
    if (!pSite)
        pSite = AfxGetOccManager()->CreateSite(this);
    if (!pSite)
        return FALSE;
    // A site whose control could not be made is released here and never joins m_sites.
    if (!pSite->CreateControl(pWndCtrl, clsid, lpszWindowName, dwStyle, rect, nID)) {
        pSite->InternalRelease();
        return FALSE;
    }
    // *ppNewSite is written only on success.
    m_sites.push_back(pSite);
    if (ppNewSite)
        *ppNewSite = pSite;
    return TRUE;
}

// With duplicate ids, the site made first is returned.
COleControlSite* COleControlContainer::FindItem(UINT nID) const
{
    for (COleControlSite* pSite : m_sites) {
        if (pSite->m_nID == nID)
            return pSite;
    }
    return nullptr;
}

// The base site maps no interfaces. ApplyHostAnswers finds host interfaces only on sites whose
// class maps them.
BEGIN_INTERFACE_MAP(COleControlSite, CCmdTarget)
END_INTERFACE_MAP()

COleControlSite::COleControlSite(COleControlContainer* pCtrlCont) : m_pCtrlCont(pCtrlCont) {}

// Undoes everything CreateControl registered: the site map entry, the engine's host answers and
// callback (both refer to this site), the CWnd link, and the object reference.
COleControlSite::~COleControlSite()
{
    if (m_hWnd) {
        std::lock_guard<std::mutex> guard(g_sitesLock);
        auto it = Sites().find(m_hWnd);
        // The entry is removed only if it still points at this site, since a later site may have
        // taken the same handle.
        if (it != Sites().end() && it->second == this)
            Sites().erase(it);
    }
    if (tavrin::browser::Engine* engine = ::IsWindow(m_hWnd) ? tavrin::browser::GetBrowserEngine(m_hWnd) : nullptr) {
        engine->SetHostUi({}); // the answers came from this site
        engine->SetBeforeNavigate(nullptr);
    }
    // Unlinks the CWnd so that GetControlUnknown does not return the object of a deleted site.
    if (m_pWndCtrl && m_pWndCtrl->m_pCtrlSite == this)
        m_pWndCtrl->m_pCtrlSite = nullptr;
    if (m_pObject)
        m_pObject->Release();
}

BOOL COleControlSite::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle,
                                    const RECT& rect, UINT nID)
{
    // Only the WebBrowser class is known, and the container must have a window to parent the
    // control.
    if (clsid != CLSID_WebBrowser || !m_pCtrlCont || !m_pCtrlCont->m_hWnd)
        return FALSE;
    LPCSTR cls = tavrin::browser::BrowserWindowClass();
    HWND hWnd = nullptr;
    // The control is always a child of the container window, so WS_POPUP is cleared.
    DWORD style = (dwStyle | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    // For a child window the menu parameter carries the control id.
    HMENU id = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID));
    if (pWndCtrl) {
        // The window is the caller's object's from its first message.
        if (!pWndCtrl->CreateEx(0, cls, lpszWindowName, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, m_pCtrlCont->m_hWnd, id, nullptr))
            return FALSE;
        hWnd = pWndCtrl->m_hWnd;
    } else {
        hWnd = ::CreateWindowExA(0, cls, lpszWindowName, style, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, m_pCtrlCont->m_hWnd, id, nullptr, nullptr);
    }
    if (!hWnd)
        return FALSE;
    // The window must have produced a browser engine; without its object the window is destroyed
    // and creation fails.
    IWebBrowser2* object = tavrin::mfc::WebBrowserOf(hWnd);
    if (!object) {
        ::DestroyWindow(hWnd);
        return FALSE;
    }
    m_hWnd = hWnd;
    m_pWndCtrl = pWndCtrl;
    m_nID = nID;
    m_clsid = clsid;
    m_pObject = object;
    {
        std::lock_guard<std::mutex> guard(g_sitesLock);
        Sites()[hWnd] = this;
    }
    ApplyHostAnswers(hWnd, this);
    // The callback captures this; the destructor clears it before the site goes away.
    if (tavrin::browser::Engine* engine = tavrin::browser::GetBrowserEngine(hWnd))
        engine->SetBeforeNavigate([this](tavrin::browser::BeforeNavigate& event) { FireBeforeNavigate(this, event); });
    return TRUE;
}

COleControlSite* COleControlSite::FromControlWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> guard(g_sitesLock);
    auto it = Sites().find(hWnd);
    // A handle still in the map whose window is gone yields null.
    return it != Sites().end() && ::IsWindow(hWnd) ? it->second : nullptr;
}

// CWnd's control members

BOOL CWnd::CreateControl(const GUID& clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID)
{
    // Fails when this CWnd already has a window or the parent has none yet.
    if (!pParentWnd || !pParentWnd->m_hWnd || m_hWnd)
        return FALSE;
    COleControlContainer* pCont = ContainerOf(pParentWnd->m_hWnd);
    COleControlSite* pSite = nullptr;
    if (!pCont || !pCont->CreateControl(this, clsid, lpszWindowName, dwStyle, rect, nID, &pSite))
        return FALSE;
    m_pCtrlSite = pSite;
    return TRUE;
}

BOOL CWnd::CreateControl(LPCTSTR lpszClass, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID)
{
    CLSID clsid{};
    // A null or malformed class string fails here, before any container is made.
    if (FAILED(CLSIDFromString(lpszClass, &clsid)))
        return FALSE;
    return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

// Returning TRUE with a null site keeps the control and lets the manager make the site.
BOOL CWnd::CreateControlSite(COleControlContainer*, COleControlSite** ppSite, UINT, const GUID&)
{
    *ppSite = nullptr; // the manager's
    return TRUE;
}

// The site is looked up by window handle on first use. This also covers a CWnd attached to a
// control that a dialog template made. The pointer returned carries no reference of its own.
IUnknown* CWnd::GetControlUnknown()
{
    if (!m_pCtrlSite)
        m_pCtrlSite = COleControlSite::FromControlWindow(m_hWnd);
    return m_pCtrlSite ? m_pCtrlSite->m_pObject : nullptr;
}

void CWnd::InvokeHelper(LONG dwDispID, WORD wFlags, unsigned short vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    // The parameter list is a string of VTS_ codes, one byte per variadic argument in the order
    // they are passed. A zero byte ends it, so VT_EMPTY cannot appear as a code.
    IDispatch* pDispatch = nullptr;
    IUnknown* pUnknown = GetControlUnknown();
    if (!pUnknown || FAILED(pUnknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDispatch)))) {
        std::fprintf(stderr, "InvokeHelper: window %p holds no automation object\n", static_cast<void*>(m_hWnd));
        return;
    }
    const char* info = reinterpret_cast<const char*>(pbParamInfo ? pbParamInfo : reinterpret_cast<const BYTE*>(""));
    const size_t count = std::strlen(info);
    std::vector<VARIANT> args(count);
    va_list list;
    va_start(list, pbParamInfo);
    for (size_t i = 0; i < count; ++i) {
        // Arguments are stored last-first. For VTS_BSTR VTS_PVARIANT (count 2), the string goes to
        // args[1] and the variant pointer to args[0].
        VARIANT& v = args[count - 1 - i]; // the last argument comes first
        VariantInit(&v);
        switch (static_cast<unsigned char>(info[i])) {
        // Variadic arguments narrower than int arrive promoted to int, so VT_I2 and VT_BOOL are
        // read as int.
        case VT_I2: v.vt = VT_I2; v.iVal = static_cast<SHORT>(va_arg(list, int)); break;
        case VT_I4: v.vt = VT_I4; v.lVal = va_arg(list, LONG); break;
        case VT_BOOL: v.vt = VT_BOOL; v.boolVal = va_arg(list, int) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_BSTR: {
            const char* text = va_arg(list, const char*);
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(text ? text : "");
            break;
        }
        // The passed variant is deep-copied; a null pointer leaves the argument VT_EMPTY.
        case VT_VARIANT: {
            const VARIANT* from = va_arg(list, const VARIANT*);
            if (from)
                VariantCopy(&v, from);
            break;
        }
        // VTS_PVARIANT: the caller's variant is passed by reference, and a null pointer becomes
        // VT_ERROR, which the object reads as an omitted argument.
        case 0x40 | VT_VARIANT: {
            VARIANT* ref = va_arg(list, VARIANT*);
            if (ref) {
                v.vt = VT_VARIANT | VT_BYREF;
                v.pvarVal = ref;
            } else {
                v.vt = VT_ERROR; // an omitted optional argument
            }
            break;
        }
        // An unknown code still consumes one pointer-sized argument and passes VT_EMPTY.
        default: v.vt = VT_EMPTY; (void)va_arg(list, void*); break;
        }
    }
    va_end(list);
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(count), 0};
    VARIANT result;
    VariantInit(&result);
    // No result slot is offered when no return type is asked for.
    HRESULT hr = pDispatch->Invoke(dwDispID, IID_IUnknown, 0, wFlags, &params, vtRet == VT_EMPTY ? nullptr : &result,
                                   nullptr, nullptr);
    pDispatch->Release();
    // Clearing frees the copied strings and variants; by-reference entries belong to the caller
    // and are left alone.
    for (VARIANT& v : args)
        VariantClear(&v);
    // On failure the error is printed and pvRet is left unchanged.
    if (FAILED(hr)) {
        std::fprintf(stderr, "InvokeHelper: member %ld failed (%08x)\n", static_cast<long>(dwDispID),
                     static_cast<unsigned>(hr));
        VariantClear(&result);
        return;
    }
    // pvRet is written only when the returned type matches vtRet; a VT_BSTR result goes into a
    // CString, and a VT_BOOL result into a BOOL.
    if (pvRet) {
        if (vtRet == VT_BSTR && result.vt == VT_BSTR)
            *static_cast<CString*>(pvRet) = result.bstrVal ? result.bstrVal : "";
        else if (vtRet == VT_I4 && result.vt == VT_I4)
            *static_cast<LONG*>(pvRet) = result.lVal;
        else if (vtRet == VT_BOOL && result.vt == VT_BOOL)
            *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE;
    }
    VariantClear(&result);
}
