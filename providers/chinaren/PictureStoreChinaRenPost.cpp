// Posting to the album: a photo comment with its verification code, queued
// photo uploads, and deleting photos with the album's confirmation.
#include "providers/chinaren/PictureStoreChinaRen.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/HttpClient.h"
#include "core/services/TextUtil.h"
#include "platform/base/FileApi.h"
#include "platform/base/Time.h"
#include "platform/win/MessageBox.h"
#include "providers/chinaren/AlbumRecords.h"
#include "providers/chinaren/AuthCode.h"
#include "providers/chinaren/site.h"
#include "providers/common/Escape.h"
#include "providers/common/PageScrape.h"
#include "providers/common/PictureFetch.h"
#include "providers/common/PictureSteps.h"
#include "providers/common/Session.h"
#include "providers/common/StoreEvents.h"
#include "providers/common/UploadForm.h"
#include "providers/common/WriteAnswer.h"

#include <string>
#include <vector>

namespace {

const char kCommentPath[] = "/album/classalbum_singlephoto.jsp";
const char kCommentForm[] = "classuuid=%s&picid=%s&add=1&met=add&show=0&msg=%s&ark=%s&tm=%s";
const char kRejected[] = "<script>alert('请输入正确的认证信息');history.go(-1)</script>";
const char kUploadPath[] = "/album/classalbum_upload.jsp?classuuid=";
const char kDeletePath[] = "/album/classalbum_delselectpics.jsp";
// The upload form's description field.
const char kDescriptionField[] = "PICINTRO";
const int kMaxCharacters = 100;

} // namespace

void CPictureStoreChinaRen::SendComment(CString, CString text, CString id, int)
{
    Log("[照片]开始发送评论...");
    const CString current = GetCurrentCustoId();
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    HWND owner = account ? account->GetNotifyWnd() : nullptr;
    bool sent = false;
    const int length = tavrin::CharacterCount(text);
    if (length == 0 &&
        MessageBox(owner, "您的评论为空，就这样发送？", "信息", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
        Log("[照片]评论内容为空, 放弃发送.");
    } else if (length > kMaxCharacters) {
        MessageBox(owner, "您的评论最多100个字！", "错误", MB_OK | MB_ICONHAND);
        Log("[照片]评论内容太长, 放弃发送.");
    } else {
        // The comment task holds the busy flag for the whole run.
        PrepareHttpClient(&m_commentClient);
        m_commentClient.SetRetryCount(1);
        CByteArray reply;
        tavrin::WriteOutcome outcome = tavrin::WriteOutcome::Unconfirmed;
        using tavrin::chinaren::CodeForPost;
        const bool signedIn = tavrin::SignInFor(*this, &m_commentClient);
        // A code typed for an older picture is asked for again, not sent;
        // without photo updates nothing else fetches the picture of the
        // store's key.
        CString code, key;
        const CodeForPost check =
            signedIn ? tavrin::chinaren::CheckCodeForPost(m_commentClient, this, tavrin::chinaren::kPhotoAuthKind,
                                                          current, code, key)
                     : CodeForPost::NoPicture;
        CString body;
        body.Format(kCommentForm, tavrin::EscapeUrl(ClassId()), tavrin::EscapeUrl(id), UrlEncode(text), code, key);
        if (!signedIn) {
            Log("[照片]登录失败, 无法发送评论.");
            tavrin::ShowSignInFailure(*this);
        } else if (check == CodeForPost::Ask) {
            tavrin::PostClassEvent(*this, 31);
            Log("[照片]请输入新的验证码.");
        } else if (check == CodeForPost::NoPicture) {
            Log("[照片]读取验证码失败.");
            Log("[照片]发送评论失败.");
        } else if ((outcome = tavrin::JudgeWrite(
                        m_commentClient,
                        m_commentClient.Request(tavrin::chinaren::AlbumUrl(kCommentPath), body, reply, ""),
                        reply, account, {kRejected})) == tavrin::WriteOutcome::Unconfirmed) {
            // The album shows no text of its own for a comment taken: only
            // what is no answer at all keeps the text as unsent.
            Log("[照片]发送评论失败.");
            Log("[照片]为避免重复, 请先更新再重试.");
        } else if (outcome == tavrin::WriteOutcome::Refused) {
            if (tavrin::chinaren::RefreshRejectedCode(&m_commentClient, this, tavrin::chinaren::kPhotoAuthKind,
                                                      current))
                tavrin::PostClassEvent(*this, 15);
            Log("[照片]认证信息错误.");
            Log("[照片]发送评论失败.");
        } else {
            Log("[照片]发送评论成功.");
            SetComposeContent(CString());
            SetComposeSubject(CString());
            sent = true;
        }
    }
    tavrin::PostClassEvent(*this, 11);
    if (sent)
        tavrin::StartPhotoDetails(*this, id);
}

void CPictureStoreChinaRen::Upload(CByteArray& form, int)
{
    // The base queues the entry; only the upload that holds the flag sends,
    // this entry and every one queued meanwhile, in order, on this thread.
    bool started = false;
    bool uploaded = false;
    RunUploads(CString(reinterpret_cast<const char*>(form.GetData()), static_cast<int>(form.GetSize())),
               [&](const CString& entry) {
                   if (!started) {
                       started = true;
                       Log("[照片]开始上传...");
                       PrepareHttpClient(&m_uploadClient);
                       m_uploadClient.SetRetryCount(1);
                   }
                   // Only a closing store stops the upload client.
                   if (m_uploadClient.IsStopped())
                       return;
                   if (UploadOne(entry))
                       uploaded = true;
               });
    if (!started)
        return;
    Log("[照片]全部照片上传完毕.");
    if (uploaded)
        StartUpdate(CStringArray(), 0);
}

bool CPictureStoreChinaRen::UploadOne(const CString& entry)
{
    // The entry ends after the file part's header lines: whatever the
    // browser put after them is not sent, the file is read from disk.
    tavrin::UploadForm upload;
    const tavrin::UploadFormError error = tavrin::ParseUploadForm(entry.View(), kDescriptionField, upload);
    if (error == tavrin::UploadFormError::NoTitle) {
        Log("[照片]未知错误, 上传失败.");
        return false;
    }
    CString line;
    line.Format("[照片]开始上传 %s ...", CString(upload.title.c_str()));
    Log(line);
    std::string body;
    if (error != tavrin::UploadFormError::None || !tavrin::ReadWholeFile(upload.fileName.c_str(), body)) {
        Log("[照片]文件错误, 上传失败.");
        return false;
    }
    body.insert(0, upload.head);
    body += "\r\n" + upload.boundary + "--\r\n";
    const CString url = tavrin::chinaren::AlbumUrl(kUploadPath + tavrin::EscapeUrl(ClassId()));
    // Every photo goes right after a sign-in of its own.
    if (CSchoolClass* schoolClass = GetSchoolClass())
        if (CAccount* account = schoolClass->GetAccount())
            account->SetCookie(CString());
    if (!tavrin::SignInFor(*this, &m_uploadClient)) {
        Log("[照片]登录失败, 无法上传.");
        tavrin::ShowSignInFailure(*this);
        return false;
    }
    CByteArray reply;
    const BOOL ok =
        m_uploadClient.RequestWithRetry(url, tavrin::UploadBytes(body), reply, CString(upload.boundary.c_str()));
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (!ok || m_uploadClient.IsStopped() || (m_uploadClient.GetStatusCode() == 200 && reply.GetSize() == 0)) {
        // The photo may have reached the album all the same.
        Log("[照片]上传完成, 无法确认结果.");
    } else if (m_uploadClient.GetStatusCode() == 200 &&
               tavrin::JudgeWrite(m_uploadClient, ok, reply, account) == tavrin::WriteOutcome::Done) {
        Log("[照片]上传成功.");
        return true;
    } else {
        Log("[照片]网络错误, 上传失败.");
    }
    return false;
}

void CPictureStoreChinaRen::Delete(CStringArray& custoIds, int)
{
    Log("[照片]开始删除...");
    // The chosen photos stay until the album's data script, read whole after
    // the delete, no longer holds them; one it still holds after the album
    // answered the delete was refused. One without a number of the album
    // cannot be asked about.
    std::vector<tavrin::SiteDeleteTarget> targets;
    CString idList;
    for (const tavrin::SiteDeleteTarget& target : tavrin::ListedDeleteTargets(*this, custoIds)) {
        if (target.id.IsEmpty()) {
            Log("[照片]照片没有编号, 无法从网站上删除.");
            continue;
        }
        idList += tavrin::EscapeUrl(target.id) + "%2C";
        targets.push_back(target);
    }

    // The delete task holds the busy flag for the whole run.
    PrepareHttpClient(&m_deleteClient);
    const CString classId = ClassId();
    const CString indexUrl = tavrin::chinaren::AlbumIndexUrl(classId);
    m_deleteClient.SetReferer(indexUrl);
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    if (targets.empty()) {
        // Nothing the album could be asked about.
    } else if (!account || !tavrin::SignInFor(*this, &m_deleteClient)) {
        Log("[照片]登录失败, 无法删除.");
        tavrin::ShowSignInFailure(*this);
    } else {
        Log("[照片]开始执行删除...");
        CString body;
        body.Format("classuuid=%s&delpicidlist=%s&del=1", tavrin::EscapeUrl(classId), idList);
        CByteArray reply;
        const BOOL sent = m_deleteClient.Request(tavrin::chinaren::AlbumUrl(kDeletePath), body, reply, "");
        const bool asked = !tavrin::IsNonAnswer(m_deleteClient, sent, reply, account);

        m_deleteClient.SetAcceptCookies(TRUE);
        const BOOL indexRead = !m_deleteClient.IsStopped() && m_deleteClient.Request(indexUrl, "", reply, "");
        const bool read = !tavrin::IsNonAnswer(m_deleteClient, indexRead, reply, account);
        m_deleteClient.SetAcceptCookies(FALSE);
        bool confirmed = false;
        if (read) {
            // An empty jar never replaces the session.
            const CString cookies = m_deleteClient.GetCookies();
            if (!cookies.IsEmpty()) {
                account->SetCookie(cookies);
                account->SetCookieTime(CTime::GetCurrentTime());
            }
            const CString scriptUrl = tavrin::chinaren::FindReloadDataScript(tavrin::PageText(reply));
            CByteArray script;
            if (!scriptUrl.IsEmpty()) {
                const BOOL scriptRead = tavrin::RequestNamedAddress(m_deleteClient, scriptUrl,
                                                                    &tavrin::chinaren::IsChinaRenUrl, script);
                confirmed = !tavrin::IsNonAnswer(m_deleteClient, scriptRead, script, account) &&
                            tavrin::chinaren::DataScriptWhole(tavrin::PageText(script));
            }
            const CString text = tavrin::PageText(script);
            for (const tavrin::SiteDeleteTarget& target : targets) {
                if (!confirmed)
                    break;
                if (!tavrin::chinaren::HoldsPhotoRecord(text, target.id)) {
                    tavrin::RemoveDeletedRecord(*this, target.key);
                    continue;
                }
                CString line;
                line.Format("[照片]删除失败, 编号%s.", target.id);
                Log(line);
                if (asked)
                    NoteRefusedDelete(target.key.ownId);
            }
        }
        if (!confirmed)
            Log("[照片]无法确认是否成功删除.");
    }
    Log("[照片]删除完成.");
    tavrin::PostClassEvent(*this, 8);
}
