/*
 * Shows a verification-code picture and takes the code the user types. The caller sets the image
 * path and the rejected flag before running the dialog. OnInitDialog keeps the window topmost,
 * loads the picture (a bundled fallback GIF under the program folder when the path finds no file)
 * and changes the prompt after a rejection. OnOK accepts only text exactly four bytes long.
 */
#include "app/dialogs/VerifyCodeDlg.h"

#include "core/services/FolderUtil.h"
#include "platform/base/FileFind.h"
#include "platform/controls/Edit.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CVerifyCodeDlg, CDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CVerifyCodeDlg::CVerifyCodeDlg(CWnd* pParent) : CDialog(IDD_VERIFY_CODE, pParent) {}

void CVerifyCodeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VERIFY_PICTURE, m_picture);
    DDX_Text(pDX, IDC_VERIFY_CODE, m_strCode);
}

BOOL CVerifyCodeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CString path = m_strImagePath;
    CFileFind find;
    if (!find.FindFile(path))
        path = GetAppDir() + "\\styles\\common\\images\\auth_missing.gif";
    m_picture.LoadImage(path);
    if (m_rejected)
        SetDlgItemText(IDC_VERIFY_PROMPT, "验证码错误, 请重新输入:");
    return TRUE;
}

void CVerifyCodeDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Focus goes to the code box each time the window is shown, not only when it is created.
    if (CWnd* edit = GetDlgItem(IDC_VERIFY_CODE))
        edit->SetFocus();
}

void CVerifyCodeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Bytes of the code-page text: two double-byte characters make 4.
    if (m_strCode.GetLength() != 4) {
        ::MessageBox(m_hWnd, "请正确输入图中的4位验证码字符！", "错误", MB_ICONERROR);
        // The text is selected so that the next characters typed replace the wrong entry.
        if (CWnd* edit = GetDlgItem(IDC_VERIFY_CODE)) {
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(EM_SCROLLCARET);
        }
        return;
    }
    EndDialog(IDOK);
}
