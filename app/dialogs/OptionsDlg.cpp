/*
 * Edits the configuration in a modal dialog. OnInitDialog reads each key through GetConfig, fills
 * the members that DoDataExchange shows, and checks boxes from two tables. In kPairs, each kind of
 * timed reading has two boxes that exclude each other and are stored as 0, 1 or 2; in kSingles,
 * each box is stored as 0 or 1. A click on a pair box unchecks its partner, and edits to the
 * period or the after-startup box enable or disable the timed-reading boxes. OnOK validates,
 * writes every value back, reports a failed write and closes.
 */
#include "app/dialogs/OptionsDlg.h"

#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "platform/controls/Edit.h"
#include "platform/mfc/DataExchange.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(COptionsDlg, CDialog)

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
    ON_EN_CHANGE(IDC_OPT_PERIOD, OnTimedReadChange)
    ON_BN_CLICKED(IDC_OPT_AFTER_STARTUP, OnTimedReadChange)
    ON_BN_CLICKED(IDC_OPT_NEWEST_MESSAGES, OnNewestMessages)
    ON_BN_CLICKED(IDC_OPT_ALL_MESSAGES, OnAllMessages)
    ON_BN_CLICKED(IDC_OPT_NEWEST_PHOTO_INDEX, OnNewestPhotoIndex)
    ON_BN_CLICKED(IDC_OPT_PHOTO_DETAILS, OnPhotoDetails)
    ON_BN_CLICKED(IDC_OPT_CONTACT_VISITS, OnContactVisits)
    ON_BN_CLICKED(IDC_OPT_ALL_CONTACTS, OnAllContacts)
    ON_BN_CLICKED(IDC_OPT_NEWEST_NOTES, OnNewestNotes)
    ON_BN_CLICKED(IDC_OPT_ALL_NOTES, OnAllNotes)
END_MESSAGE_MAP()

namespace {

// The two boxes of a kind of timed reading and the key they write: 1 for
// the first, 2 for the second, 0 for neither.
struct PairBoxes {
    int key;
    int first;
    int second;
};

// OnInitDialog, OnPairClicked and OnOK all walk this table. A pair added here is loaded, kept
// exclusive and saved with no more code, as long as its two boxes are also routed in the message
// map.
constexpr PairBoxes kPairs[] = {
    {CFG_UPDATE_MESSAGE, IDC_OPT_NEWEST_MESSAGES, IDC_OPT_ALL_MESSAGES},
    {CFG_UPDATE_PICTURE, IDC_OPT_NEWEST_PHOTO_INDEX, IDC_OPT_PHOTO_DETAILS},
    {CFG_UPDATE_CONTACT, IDC_OPT_CONTACT_VISITS, IDC_OPT_ALL_CONTACTS},
    {CFG_UPDATE_PRIVATE_MESSAGE, IDC_OPT_NEWEST_NOTES, IDC_OPT_ALL_NOTES},
};

// A box stored as 1 when checked and 0 otherwise.
struct SingleBox {
    int key;
    int box;
};

// In the order their keys are written.
constexpr SingleBox kSingles[] = {
    {CFG_UPDATE_OTHER_INFO, IDC_OPT_OTHER_INFO},         {CFG_UPDATE_AFTER_STARTUP, IDC_OPT_AFTER_STARTUP},
    {CFG_UPDATE_NEW_INFO_POPUP, IDC_OPT_NEW_INFO_POPUP}, {CFG_STARTUP_MINIMIZED, IDC_OPT_STARTUP_MINIMIZED},
    {CFG_APP_UPDATE_STARTUP, IDC_OPT_CHECK_UPDATE},      {CFG_APP_UPDATE_STABLE_ONLY, IDC_OPT_STABLE_ONLY},
    {CFG_OTHER_MINIMIZE_HIDDEN, IDC_OPT_MINIMIZE_HIDDEN}, {CFG_OTHER_SINGLE_TAVRIN, IDC_OPT_SINGLE_TAVRIN},
};

// atoi turns text that is not a number into 0, so such a pair key shows both of its boxes
// unchecked.
int ConfigInt(int key) { return std::atoi(static_cast<LPCTSTR>(GetConfig(key))); }

} // namespace

COptionsDlg::COptionsDlg(CWnd* pParent) : CDialog(IDD_OPTIONS, pParent) {}

void COptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // When saving, a number box with text that is not a number fails the exchange, and OnOK then
    // stops before writing.
    DDX_Text(pDX, IDC_OPT_LIST_NUMBER, m_nListNumber);
    DDX_Text(pDX, IDC_OPT_READ_TIMEOUT, m_nReadTimeout);
    DDX_Text(pDX, IDC_OPT_PERIOD, m_nPeriod);
    // Minutes beyond this overflow the timer's milliseconds.
    DDV_MinMaxInt(pDX, m_nPeriod, 0, kMaxPeriod);
    DDX_Text(pDX, IDC_OPT_PROXY_HOST, m_strProxyHost);
    DDX_Text(pDX, IDC_OPT_PROXY_PASSWORD, m_strProxyPassword);
    DDX_Text(pDX, IDC_OPT_PROXY_PORT, m_strProxyPort);
    DDX_Text(pDX, IDC_OPT_PROXY_USERNAME, m_strProxyUserName);
    DDX_Text(pDX, IDC_OPT_VIEW_NUMBER, m_nViewNumber);
    // The 1..50 check runs only when saving, so a stored 0 still opens the dialog but must be
    // corrected before OK succeeds.
    DDV_MinMaxInt(pDX, m_nViewNumber, 1, 50);
    DDX_Text(pDX, IDC_OPT_TIME_ZONE, m_strTimeZone);
}

BOOL COptionsDlg::OnInitDialog()
{
    // The base call's exchange runs before the members are loaded; UpdateData(FALSE) below is what
    // shows the loaded values.
    CDialog::OnInitDialog();
    m_strProxyHost = GetConfig(CFG_PROXY_HOST);
    m_strProxyPort = GetConfig(CFG_PROXY_PORT);
    m_strProxyUserName = GetConfig(CFG_PROXY_USERNAME);
    m_strProxyPassword = GetConfig(CFG_PROXY_PASSWORD);
    m_nListNumber = ConfigInt(CFG_MESSAGE_LIST_DISPALY_NUMBER);
    m_nReadTimeout = ConfigInt(CFG_READ_TIMEOUT);
    m_nViewNumber = ConfigInt(CFG_STYLE_VIEW_MESSAGE_NUMBER);
    m_nPeriod = ConfigInt(CFG_UPDATE_PERIOD);
    m_strTimeZone = GetConfig(CFG_OTHER_TIME_ZONE);
    // A value of 1 checks the first box and 2 the second; any other value, such as 0 or 3, leaves
    // both unchecked.
    for (const PairBoxes& pair : kPairs) {
        const int value = ConfigInt(pair.key);
        ::CheckDlgButton(m_hWnd, pair.first, value == 1 ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(m_hWnd, pair.second, value == 2 ? BST_CHECKED : BST_UNCHECKED);
    }
    for (const SingleBox& single : kSingles)
        ::CheckDlgButton(m_hWnd, single.box, ConfigInt(single.key) == 1 ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(FALSE);
    // Sets the timed-reading boxes' enable state from the period and after-startup box just shown.
    OnTimedReadChange();
    // TRUE lets the dialog put the focus on its first control.
    return TRUE;
}

void COptionsDlg::EnableTimedReadControls(BOOL bEnable)
{
    // Assumes the content boxes have IDs running without a gap from IDC_OPT_NEWEST_MESSAGES to
    // IDC_OPT_OTHER_INFO; an ID in that range with no control is skipped by the null check.
    for (int id = IDC_OPT_NEWEST_MESSAGES; id <= IDC_OPT_OTHER_INFO; ++id)
        if (CWnd* pBox = GetDlgItem(id))
            pBox->EnableWindow(bEnable);
}

void COptionsDlg::OnTimedReadChange()
{
    CString period;
    // Reads the live box text, because m_nPeriod changes only through UpdateData. For example,
    // "15" enables the boxes; "0" or text that is not a number disables them unless after-startup
    // is checked.
    GetDlgItemText(IDC_OPT_PERIOD, period);
    EnableTimedReadControls(std::atoi(static_cast<LPCTSTR>(period)) != 0 ||
                            ::IsDlgButtonChecked(m_hWnd, IDC_OPT_AFTER_STARTUP) == BST_CHECKED);
}

void COptionsDlg::OnPairClicked(int nID)
{
    // Unchecking a box leaves its partner alone, so both can end up unchecked, which saves as 0.
    if (::IsDlgButtonChecked(m_hWnd, nID) != BST_CHECKED)
        return;
    for (const PairBoxes& pair : kPairs) {
        if (pair.first == nID)
            ::CheckDlgButton(m_hWnd, pair.second, BST_UNCHECKED);
        else if (pair.second == nID)
            ::CheckDlgButton(m_hWnd, pair.first, BST_UNCHECKED);
    }
}

void COptionsDlg::OnNewestMessages() { OnPairClicked(IDC_OPT_NEWEST_MESSAGES); }
void COptionsDlg::OnAllMessages() { OnPairClicked(IDC_OPT_ALL_MESSAGES); }
void COptionsDlg::OnNewestPhotoIndex() { OnPairClicked(IDC_OPT_NEWEST_PHOTO_INDEX); }
void COptionsDlg::OnPhotoDetails() { OnPairClicked(IDC_OPT_PHOTO_DETAILS); }
void COptionsDlg::OnContactVisits() { OnPairClicked(IDC_OPT_CONTACT_VISITS); }
void COptionsDlg::OnAllContacts() { OnPairClicked(IDC_OPT_ALL_CONTACTS); }
void COptionsDlg::OnNewestNotes() { OnPairClicked(IDC_OPT_NEWEST_NOTES); }
void COptionsDlg::OnAllNotes() { OnPairClicked(IDC_OPT_ALL_NOTES); }

void COptionsDlg::OnOK()
{
    // A failed exchange or range check keeps the dialog open and writes nothing.
    if (!UpdateData(TRUE))
        return;
    SetConfig(CFG_PROXY_HOST, m_strProxyHost);
    SetConfig(CFG_PROXY_PORT, m_strProxyPort);
    SetConfig(CFG_PROXY_PASSWORD, m_strProxyPassword);
    SetConfig(CFG_PROXY_USERNAME, m_strProxyUserName);
    SetConfigInt(CFG_MESSAGE_LIST_DISPALY_NUMBER, m_nListNumber);
    SetConfigInt(CFG_READ_TIMEOUT, m_nReadTimeout);
    SetConfigInt(CFG_STYLE_VIEW_MESSAGE_NUMBER, m_nViewNumber);
    SetConfigInt(CFG_UPDATE_PERIOD, m_nPeriod);
    SetConfig(CFG_OTHER_TIME_ZONE, m_strTimeZone);
    for (const PairBoxes& pair : kPairs) {
        int value = 0;
        // If both boxes are checked, the first wins and gives 1; if neither is checked, the value
        // is 0.
        if (::IsDlgButtonChecked(m_hWnd, pair.first) == BST_CHECKED)
            value = 1;
        else if (::IsDlgButtonChecked(m_hWnd, pair.second) == BST_CHECKED)
            value = 2;
        SetConfigInt(pair.key, value);
    }
    for (const SingleBox& single : kSingles)
        SetConfigInt(single.key, ::IsDlgButtonChecked(m_hWnd, single.box) == BST_CHECKED ? 1 : 0);
    // This runs after all the writes, so one message covers the whole save; the dialog closes
    // either way.
    ReportUnsavedSettings(m_hWnd);
    EndDialog(IDOK);
}

void ReportUnsavedSettings(HWND owner)
{
    CString path;
    // When no write failure is reported, nothing is shown; otherwise the message names the
    // displayed form of the failed path.
    if (!tavrin::TakeConfigWriteFailure(path))
        return;
    ::MessageBox(owner, "无法保存设置到" + tavrin::ShownPath(path) + ", 更改只在本次运行中有效.", "错误",
                 MB_OK | MB_ICONERROR);
}
