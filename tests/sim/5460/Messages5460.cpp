// The class message board: list pages (pinned messages on page 1, then the
// regular messages newest first), a message's own page with its replies and
// reply form, and the forms that post, reply and delete.
#include "tests/sim/5460/Site5460.h"

#include <algorithm>

namespace tavrin::sim::p5460 {

namespace {

// A post's time as the list and reply pages print it.
std::string PostedTime()
{
    // Minute precision, for example "2006-06-10 21:00", matches the form the seeded showcase
    // messages use.
    return TimeText("%Y-%m-%d %H:%M");
}

std::string Block(const SchoolClass& c, const Message& m)
{
    // With no replies the link reads just 【回复】. With replies the count sits between the brackets,
    // for example 【回复3条】.
    std::string replies = m.replies.empty()
                              ? std::string()
                              : "<span class=style11>" + std::to_string(m.replies.size()) + "</span>条";
    // Pinned messages get the green mark after their title. The reply link carries both the
    // message id and the class id, which critique.jsp needs to find the message again.
    return "<table width=\"100%\">\r\n<tr><td><span class=\"style1\"><span class=\"style7\">主题:</span></span>"
           "<span class=\"style53\">" + m.title + (m.pinned ? "<font color=green>(置顶)</font>" : "") +
           "</span></span></td>\r\n<td align=right><span class=\"style59\">" + m.time + "</span></td></tr>\r\n"
           "<tr><td style=\"font-size: 14px;color: #333333;\">" + m.content + "</td></tr>\r\n"
           "<tr><td><span class=\"style7\">留言者：</span><a href=\"/gy5460/jsp/person/personInfo.jsp?memberID=" +
           m.userId + "\" target=_blank><span class=\"style11\">" + m.user + "</span></a> "
           "<a href=\"critique.jsp?liuyanID=" + m.id + "&classID=" + c.id + "\"><span class=\"style53\">【回复</span>" +
           replies + "<span class=\"style53\">】</span></a></td></tr>\r\n"
           "<tr><td height=\"1\" bgcolor=\"DFDFDF\"></td></tr>\r\n</table>\r\n";
}

// Pinned messages appear only on page 1 and are not counted in the page total. Regular messages
// keep their stored order. For example, 23 regular messages at 10 per page give a total of 3, and
// page 3 shows indices 20–22. Page 0, a negative page or a page past the end shows no regular
// messages, but the page-total line is still printed.
std::string ListPage(const SchoolClass& c, int page)
{
    std::vector<const Message*> regular;
    std::string body;
    for (const Message& m : c.messages)
        if (!m.pinned)
            regular.push_back(&m);
    // Clamping to 1 keeps the division and the slice bounds valid when a scenario sets
    // messagesPerPage to 0 or a negative value.
    const int perPage = std::max(1, c.messagesPerPage);
    // Rounds up and never reports fewer than one page, even for a board with no regular messages.
    const int total = std::max(1, static_cast<int>((regular.size() + perPage - 1) / perPage));
    if (page == 1)
        for (const Message& m : c.messages)
            if (m.pinned)
                body += Block(c, m);
    // The page >= 1 test stops a page of 0 or less from producing a negative start index into
    // regular.
    for (int i = (page - 1) * perPage; page >= 1 && i < page * perPage && i < static_cast<int>(regular.size()); ++i)
        body += Block(c, *regular[static_cast<size_t>(i)]);
    if (c.showMessagePageTotal)
        body += "<p>第" + std::to_string(page) + "页 共<font color=red>" + std::to_string(total) + "</font>页</p>\r\n";
    return Page("班级留言", body);
}

std::string ReplyPage(const SchoolClass& c, const Message& m)
{
    // The message's own block comes first, then its replies in stored order. AddReply keeps that
    // order newest first.
    std::string body = Block(c, m) + "<!---回复开始时-->\r\n";
    for (const Reply& r : m.replies) {
        body += "<table><tr><td><span class=\"style59\">" + r.time + "</span></td></tr>\r\n"
                "<tr><td><span class=\"style49\">" + r.content + "</span></td></tr>\r\n"
                "<tr><td><span class=\"style7\">回复者：</span><a href=\"/gy5460/jsp/person/personInfo.jsp?memberID=" +
                r.userId + "\"><span class=\"style11\">" + r.user + "</span></a> "
                "<a href=\"javascript:openwin(" + r.id + ",'" + m.id + "')\"><span class=\"style53\">【举报】</span></a>"
                "</td></tr></table>\r\n";
    }
    body += "<!--回复留言结束-->\r\n<form method=post action=\"inputCritique.jsp\"><table><tr>"
            "<td>回帖内容：（注意换行，不能超过2000个字节）</td></tr>\r\n<tr><td><textarea name=\"Info\"></textarea>"
            "</td></tr></table></form>\r\n";
    return Page("回复留言", body);
}

// Runs handle on the request's class for a signed-in member, else answers.
template <class F>
void ForMember(Simulator& sim, const Request& request, Response& response, F handle)
{
    // RequireSession writes its own answer when there is no session and returns an empty name, so
    // the caller only needs to return. Membership is checked before Edit. Inside Edit, the user
    // and the class are looked up again and handed to handle, which runs under the scenario lock.
    std::string user = RequireSession(sim, request, response);
    if (user.empty())
        return;
    const std::string classId = request.Field("classID");
    if (!IsMemberOf(sim, user, classId)) {
        response.Html(Page("5460中国同学录", "<p>对不起，您不是该班成员。</p>"));
        return;
    }
    sim.Edit([&](Scenario& s) {
        User* u = s.FindUser(user);
        handle(s, *s.FindClass(classId), *u);
    });
}

// Returns a pointer into the class's message vector, or null when no id matches. The pointer is
// valid only until that vector is changed.
Message* FindMessage(SchoolClass& c, const std::string& id)
{
    for (Message& m : c.messages)
        if (m.id == id)
            return &m;
    return nullptr;
}

// The reply page lists the newest reply first, and the board orders its
// regular messages by their latest reply: a replied message moves to the
// head of the regular ones.
void AddReply(SchoolClass& c, Message& m, const Reply& r)
{
    // Pinned messages keep their place. For a regular message, rotating the range [head, it] moves
    // it to the first regular slot and shifts the others down by one. For example, pinned P then
    // A, B, C: a reply to C gives P, C, A, B. When the message is already first, head equals it
    // and nothing moves.
    m.replies.insert(m.replies.begin(), r);
    if (m.pinned)
        return;
    auto it = std::find_if(c.messages.begin(), c.messages.end(), [&](const Message& x) { return &x == &m; });
    auto head = std::find_if(c.messages.begin(), c.messages.end(), [](const Message& x) { return !x.pinned; });
    if (head < it)
        std::rotate(head, it, it + 1);
}

} // namespace

void InstallMessages(Simulator& sim)
{
    RouteBoth(sim, "liuyan/liuyan.jsp", [&sim](const Request& request, Response& response) {
        ForMember(sim, request, response, [&](Scenario&, SchoolClass& c, User&) {
            // atoi turns a missing or non-numeric PageNum into 0, and ListPage answers page 0 with
            // an empty list.
            const int page = std::atoi(request.Field("PageNum").c_str());
            response.Html(ListPage(c, page));
            // A scenario can make one list page misbehave. Its status is replaced by
            // brokenMessageStatus, and if that status is 200 the body is cleared, so the page
            // comes back empty but successful.
            if (page == c.brokenMessagePage) {
                response.status = c.brokenMessageStatus;
                if (response.status == 200)
                    response.body.clear();
            }
        });
    });
    RouteBoth(sim, "liuyan/critique.jsp", [&sim](const Request& request, Response& response) {
        ForMember(sim, request, response, [&](Scenario&, SchoolClass& c, User&) {
            Message* m = FindMessage(c, request.Field("liuyanID"));
            response.Html(m ? ReplyPage(c, *m) : Page("回复留言", "<p>该留言不存在或已被删除。</p>"));
        });
    });
    RouteBoth(sim, "liuyan/input.jsp", [&sim](const Request& request, Response& response) {
        ForMember(sim, request, response, [&](Scenario& s, SchoolClass& c, User& u) {
            // The message is built with a fresh id and the poster's name and id taken from the
            // session's user.
            Message m;
            m.id = s.NewId();
            m.title = request.Field("Subject");
            m.content = request.Field("Info");
            m.time = PostedTime();
            m.user = u.realName;
            m.userId = u.userId;
            // Inserting before the first regular message puts the new post at the head of the
            // regular ones, after every pinned message.
            auto at = std::find_if(c.messages.begin(), c.messages.end(), [](const Message& x) { return !x.pinned; });
            // With losePosts set the post is dropped, but the member still sees the success page.
            if (!c.losePosts)
                c.messages.insert(at, m);
            response.Html(Page("班级留言", "<p>留言成功！</p>"));
        });
    });
    RouteBoth(sim, "liuyan/inputCritique.jsp", [&sim](const Request& request, Response& response) {
        ForMember(sim, request, response, [&](Scenario& s, SchoolClass& c, User& u) {
            // A missing liuyanID or an unknown one gets the not-found page, and no reply is built.
            Message* m = FindMessage(c, request.Field("liuyanID"));
            if (!m) {
                response.Html(Page("回复留言", "<p>该留言不存在或已被删除。</p>"));
                return;
            }
            Reply r;
            r.id = s.NewId();
            r.time = PostedTime();
            r.content = request.Field("Info");
            r.user = u.realName;
            r.userId = u.userId;
            // As with new messages, losePosts drops the reply while still answering with success.
            if (!c.losePosts)
                AddReply(c, *m, r);
            response.Html(Page("回复留言", "<p>回复成功！</p>"));
        });
    });
    RouteBoth(sim, "liuyan/deleteLiuyan.jsp", [&sim](const Request& request, Response& response) {
        ForMember(sim, request, response, [&](Scenario&, SchoolClass& c, User& u) {
            const std::string id = request.Field("liuyanID");
            // An unknown id skips both the refusal and the erase, and the member is still sent
            // back to the list.
            auto it = std::find_if(c.messages.begin(), c.messages.end(), [&](const Message& m) { return m.id == id; });
            // Members delete their own messages only.
            if (it != c.messages.end() && it->userId != u.userId) {
                response.Html(Page("删除留言", "<p align=\"center\">对不起，你无权删除该留言</td>"));
                return;
            }
            if (it != c.messages.end())
                c.messages.erase(it);
            // The answer is a script that sends the browser back to this class's message list.
            response.Html(Page("删除留言", "<script>location.href='liuyan.jsp?classID=" + c.id + "';</script>"));
        });
    });
}

} // namespace tavrin::sim::p5460
