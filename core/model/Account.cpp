/*
 * Implements the base account: accessors guarded by mutexes, a bounded log posted to the notify
 * window, the class array under a recursive lock, the three background operations and teardown.
 * Each operation starts only when m_state.Claim succeeds on its busy flag, and is then posted as a
 * task to m_pool. Close waits for all three flags to clear, aborting the whole tree every 100 ms,
 * then shuts the pool down and closes each class. Class pointers are copied out under the lock and
 * closed or deleted after it is released. Sign-in failures are kept under the log lock and shown
 * at most once until a sign-in succeeds.
 */
#include "core/model/Account.h"

#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"

CAccount::CAccount() : m_cookieTime(2004, 11, 8, 0, 0, 0)
{
}

CAccount::~CAccount()
{
    // Close runs first so no task of the tree is running while the classes are deleted; it is
    // idempotent, so it does nothing here when the owner already called it.
    Close();
    // The array is copied and emptied under the lock, and the classes are deleted after it is
    // released, the same order DeleteClass keeps.
    CArray<CSchoolClass*, CSchoolClass*> classes;
    {
        ClassesLock lock(m_classesLock);
        classes.Copy(m_classes);
        m_classes.RemoveAll();
    }
    for (INT_PTR i = 0; i < classes.GetSize(); ++i)
        delete classes[i];
}

// Base bodies: the providers override them.
int CAccount::Login(CHttpClient*, CString*) { return 0; }

bool CAccount::IsSignedOutAnswer(CHttpClient&, const CByteArray&) { return false; }

bool CAccount::RenewSession(CHttpClient& client, const CString& staleCookie, bool post)
{
    std::lock_guard<std::recursive_mutex> lock(m_loginLock);
    // The stored cookie is the stale one when the client signed in with it or
    // stored what it carries; another worker's new sign-in is kept.
    const CString stored = GetCookie();
    // Example: stored "A" and staleCookie "A" clears it. If another worker has since stored "B"
    // while this client still carries "A", neither test matches, and "B" is kept.
    if (!stored.IsEmpty() && (stored == staleCookie || stored == client.GetCookies())) {
        Log("[登录]登录已失效, 重新登录...");
        SetCookie(CString());
    }
    // Login returns nonzero on success; only a post that fails asks the window to show the
    // failure.
    const bool signedIn = Login(&client, nullptr) != 0;
    if (!signedIn && post)
        ShowSignInFailure();
    return signedIn;
}

void CAccount::UpdateProfile(CByteArray*, int) {}
void CAccount::ReadProfile(int) {}
void CAccount::UpdateClassList(int) {}
BOOL CAccount::HasMessageSubject() { return FALSE; }
BOOL CAccount::SupportsSmileys() { return FALSE; }
BOOL CAccount::HasPrivateSubject() { return FALSE; }
BOOL CAccount::NeedsVerifyCode(int) { return FALSE; }
CString CAccount::GetPrivateFeatureName() { return CString(); }
CSchoolClass* CAccount::CreateClass() { return nullptr; }

void CAccount::StartUpdateClassList(int param)
{
    // Nothing is posted unless Claim succeeds on the flag; the task is handed the same flag, which
    // Close and IsBusy read.
    if (m_state.Claim(m_classListBusy))
        m_state.Post(m_pool, new CClassListTask(this, &m_state, &m_classListBusy, param));
}

void CAccount::StartReadProfile(int param)
{
    if (m_state.Claim(m_profileReadBusy))
        m_state.Post(m_pool, new CProfileReadTask(this, &m_state, &m_profileReadBusy, param));
}

void CAccount::StartUpdateProfile(const CByteArray& form, int param)
{
    if (m_state.Claim(m_profileUpdateBusy))
        m_state.Post(m_pool, new CProfileUpdateTask(this, &m_state, &m_profileUpdateBusy, form, param));
}

void CAccount::Log(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    m_logLines.Add(CTime::GetCurrentTime().Format("[%H:%M:%S]") + text);
    if (m_logLines.GetSize() > m_logLimit)
        m_logLines.RemoveAt(0);
    HWND wnd = GetNotifyWnd();
    if (wnd)
        PostMessage(wnd, WM_ACCOUNT_EVENT, 0, reinterpret_cast<LPARAM>(this));
}

void CAccount::LogSignInFailure(const CString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        // Set under m_logLock, the lock GetSignInFailure takes, before the line is logged.
        m_signInFailure = line;
    }
    Log(line);
}

void CAccount::NoteSignInSuccess()
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_signInFailure.Empty();
    }
    // Clearing the flag lets the next failure be shown again.
    m_failureShown.store(false);
}

void CAccount::ShowSignInFailure()
{
    HWND wnd = GetNotifyWnd();
    // The failure text is checked before the exchange, so when no line is kept the flag stays
    // unset. Only the first caller after a success sees false from the exchange and posts event 5.
    if (wnd && !GetSignInFailure().IsEmpty() && !m_failureShown.exchange(true))
        PostMessage(wnd, WM_ACCOUNT_EVENT, 5, reinterpret_cast<LPARAM>(this));
}

CString CAccount::GetSignInFailure()
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_signInFailure;
}

int CAccount::GetLogCount()
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return static_cast<int>(m_logLines.GetSize());
}

CString CAccount::GetLogLine(int index)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    // An index outside the log gives an empty string instead of failing.
    if (index < 0 || index >= m_logLines.GetSize())
        return CString();
    return m_logLines[index];
}

int CAccount::GetClassCount()
{
    ClassesLock lock(m_classesLock);
    return static_cast<int>(m_classes.GetSize());
}

CSchoolClass* CAccount::GetClassAt(int index)
{
    ClassesLock lock(m_classesLock);
    if (index < 0 || index >= m_classes.GetSize())
        return nullptr;
    return m_classes[index];
}

CSchoolClass* CAccount::FindClass(const CString& id)
{
    ClassesLock lock(m_classesLock);
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i) {
        // Returns the first class whose id matches, or null.
        if (m_classes[i]->GetId() == id)
            return m_classes[i];
    }
    return nullptr;
}

void CAccount::AddClass(CSchoolClass* schoolClass)
{
    if (!schoolClass)
        return;
    ClassesLock lock(m_classesLock);
    m_classes.Add(schoolClass);
}

void CAccount::DeleteClass(const CString& id)
{
    CSchoolClass* found = nullptr;
    {
        ClassesLock lock(m_classesLock);
        for (INT_PTR i = 0; i < m_classes.GetSize(); ++i) {
            if (m_classes[i]->GetId() == id) {
                found = m_classes[i];
                m_classes.RemoveAt(i);
                break;
            }
        }
    }
    // Closed outside the lock: its workers may wait on the window thread,
    // which may be waiting for the lock.
    if (found) {
        // The class is closed before it is deleted, after it has left the array.
        found->Close();
        delete found;
    }
}

void CAccount::DeleteAllClasses()
{
    CArray<CSchoolClass*, CSchoolClass*> classes;
    {
        ClassesLock lock(m_classesLock);
        classes.Copy(m_classes);
        m_classes.RemoveAll();
    }
    // Every class is told to close before the first Close call, so all are already winding down
    // while each Close in turn waits on its own.
    for (INT_PTR i = 0; i < classes.GetSize(); ++i)
        classes[i]->BeginClose();
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        classes[i]->Close();
        delete classes[i];
    }
}

void CAccount::ExchangeClasses(CArray<CSchoolClass*, CSchoolClass*>& classes)
{
    CArray<CSchoolClass*, CSchoolClass*> old;
    // Example: array {A,B} and classes {C} become array {C} and classes {A,B}, with no moment at
    // which another thread holding the lock sees a partial array.
    ClassesLock lock(m_classesLock);
    old.Copy(m_classes);
    m_classes.Copy(classes);
    classes.Copy(old);
}

BOOL CAccount::HoldClass(CSchoolClass* schoolClass)
{
    // Under the lock: a class-list update takes a class out of the array
    // under it before the teardown, which then sees the hold.
    ClassesLock lock(m_classesLock);
    // HasClass takes the same lock again, which the recursive mutex allows.
    if (!HasClass(schoolClass))
        return FALSE;
    schoolClass->Hold();
    return TRUE;
}

BOOL CAccount::HasClass(const CSchoolClass* schoolClass)
{
    ClassesLock lock(m_classesLock);
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i) {
        if (m_classes[i] == schoolClass)
            return TRUE;
    }
    return FALSE;
}

int CAccount::GetUnreadMessageCount()
{
    ClassesLock lock(m_classesLock);
    int count = 0;
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i)
        count += m_classes[i]->GetUnreadMessageCount();
    return count;
}

int CAccount::GetUnreadPrivateCount()
{
    ClassesLock lock(m_classesLock);
    int count = 0;
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i)
        count += m_classes[i]->GetUnreadPrivateCount();
    return count;
}

int CAccount::GetUnreadPictureCount()
{
    ClassesLock lock(m_classesLock);
    int count = 0;
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i)
        count += m_classes[i]->GetUnreadPictureCount();
    return count;
}

BOOL CAccount::IsBusy()
{
    {
        ClassesLock lock(m_classesLock);
        for (INT_PTR i = 0; i < m_classes.GetSize(); ++i) {
            if (m_classes[i]->IsBusy())
                return TRUE;
        }
    }
    // The account's own flags are read after the class lock is released.
    return m_classListBusy.load() || m_profileReadBusy.load() || m_profileUpdateBusy.load();
}

void CAccount::AbortTree()
{
    m_classListClient.Abort();
    m_profileReadClient.Abort();
    m_profileUpdateClient.Abort();
    ClassesLock lock(m_classesLock);
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i)
        m_classes[i]->AbortTree();
}

void CAccount::BeginClose()
{
    // When BeginClosing returns false, the classes are not walked again.
    if (!m_state.BeginClosing())
        return;
    ClassesLock lock(m_classesLock);
    for (INT_PTR i = 0; i < m_classes.GetSize(); ++i)
        m_classes[i]->BeginClose();
    // Released before AbortTree, which takes the lock again itself.
    lock.unlock();
    AbortTree();
}

void CAccount::Close()
{
    // exchange makes only the first call go on; the destructor's later call returns here.
    if (m_closed.exchange(true))
        return;
    BeginClose();
    for (;;) {
        m_state.ArmWait();
        // The loop ends only once all three operation flags are clear; until then it aborts and
        // waits at most 100 ms per pass.
        if (!m_classListBusy.load() && !m_profileReadBusy.load() && !m_profileUpdateBusy.load())
            break;
        // Again every 100 ms, the whole tree: an operation may wait for a
        // sign-in made by a store's request.
        AbortTree();
        m_state.WaitForRelease(100);
    }
    // The pool is shut down only after every operation flag is clear.
    m_pool.Shutdown();
    // The account's operations are over, so the class array is stable now.
    ClassesLock lock(m_classesLock);
    CArray<CSchoolClass*, CSchoolClass*> classes;
    classes.Copy(m_classes);
    lock.unlock();
    // Each class is closed outside the lock; the classes stay in the array for the destructor or
    // DeleteAllClasses to delete.
    for (INT_PTR i = 0; i < classes.GetSize(); ++i)
        classes[i]->Close();
}

// Expands to a getter and a setter that copy the string under the named mutex. The cookie has a
// lock of its own; the other texts share m_fieldsLock.
#define LOCKED_TEXT(Name, member, guard)                   \
    CString CAccount::Get##Name()                          \
    {                                                      \
        std::lock_guard<std::mutex> lock(guard);           \
        return member;                                     \
    }                                                      \
    void CAccount::Set##Name(const CString& value)         \
    {                                                      \
        std::lock_guard<std::mutex> lock(guard);           \
        member = value;                                    \
    }
LOCKED_TEXT(Provider, m_provider, m_fieldsLock)
LOCKED_TEXT(Cookie, m_cookie, m_cookieLock)
LOCKED_TEXT(UserId, m_userId, m_fieldsLock)
LOCKED_TEXT(RealName, m_realName, m_fieldsLock)
LOCKED_TEXT(CustoName, m_custoName, m_fieldsLock)
LOCKED_TEXT(DataFolder, m_dataFolder, m_fieldsLock)
LOCKED_TEXT(AccessPassword, m_accessPassword, m_fieldsLock)
#undef LOCKED_TEXT

CString CAccount::GetUserName()
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_userName;
}

CString CAccount::GetPassword()
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_password;
}

void CAccount::SetUserNameAndPassword(const CString& userName, const CString& password)
{
    // The name and password are assigned together under one lock hold, though each getter locks on
    // its own.
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_userName = userName;
    m_password = password;
}

CTime CAccount::GetCookieTime()
{
    // The cookie time has a lock separate from the cookie's.
    std::lock_guard<std::mutex> lock(m_cookieTimeLock);
    return m_cookieTime;
}

void CAccount::SetCookieTime(const CTime& time)
{
    std::lock_guard<std::mutex> lock(m_cookieTimeLock);
    m_cookieTime = time;
}
