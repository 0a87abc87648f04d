// The 5460 half of the showcase: two classes with a long board, an album of
// generated pictures with comments, twelve members with full details and
// notes both ways.
#include "tests/sim/Showcase.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace tavrin::sim {

namespace {

// Same image base as the album pages, so the seeded files sit at the addresses those pages derive.
const char kImageBase[] = "http://image.5460.net/photo/";
// Member 0 gets "100001" and member 11 gets "100012".
std::string MemberId(int i) { return std::to_string(100001 + i); }
// The demo user is member 0 of every class.
const std::string kDemoId = MemberId(0);

// "2006-06-10 21:00" minus hours: the showcase's history, older than any post.
std::string Stamp(int hoursBack)
{
    // tm_year counts from 1900 and tm_mon from 0, so these fields give 10 June 2006, 21:00. mktime
    // normalizes an hour below zero into earlier days: Stamp(25) gives "2006-06-09 20:00". A
    // negative hoursBack gives a later time: Stamp(-1) gives 22:00. tm_isdst = -1 lets mktime
    // decide daylight saving.
    std::tm t{};
    t.tm_year = 106;
    t.tm_mon = 5;
    t.tm_mday = 10;
    t.tm_hour = 21 - hoursBack;
    t.tm_isdst = -1;
    std::mktime(&t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &t);
    return text;
}

// Member i of every class; member 0 is the demo user.
Member ClassMember(int i)
{
    Member m;
    m.realName = ShowcaseName(i);
    // Icons cycle through 1–8 by member number.
    m.icon = std::to_string(i % 8 + 1);
    m.id = MemberId(i);
    m.phone = "010-6" + std::to_string(2000000 + i * 137);
    m.oicq = std::to_string(80000 + i);
    m.mobile = "139" + std::to_string(10000000 + i * 7919);
    m.company = i % 2 ? "北京某科技公司" : "上海某贸易公司";
    m.address = i % 3 ? "北京市海淀区中关村大街" + std::to_string(i + 1) + "号" : "上海市浦东新区世纪大道8号";
    m.email = "classmate" + std::to_string(i) + "@example.com";
    m.intro = std::string("大家好，我是") + ShowcaseName(i) + "。" + ShowcaseLine(i);
    m.visitCount = std::to_string(20 + i * 3);
    // Days below 10 get a leading zero: member 0 registered "2005-09-01" and member 9
    // "2005-09-10".
    m.registered = "2005-09-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
    m.lastVisit = Stamp(i * 5);
    // Member 0 is the manager and member 1 the deputy. Everyone else is a plain member.
    m.membership = i == 0 ? "正管" : i == 1 ? "副管" : "成员";
    return m;
}

// The demo user's profile form, whole (the site counts a form without a
// real name as unread), with the details his classmates see of him.
std::map<std::string, std::string> DemoProfile()
{
    // The contact details are taken from ClassMember(0), so the profile matches what classmates
    // see in the member list.
    const Member me = ClassMember(0);
    return {
        {"cName", me.realName},   {"NickName", "小明"},         {"sex", "男"},
        {"year", "1984"},         {"month", "5"},               {"day", "12"},
        {"question", "母校？"},   {"answer", "一中"},           {"Address", me.address},
        {"company", me.company},  {"Tele", me.phone},           {"mobileCode", me.mobile},
        {"mobileCodePm", "保密"}, {"Email", me.email},          {"Icq", me.oicq},
        {"iconIndex", me.icon},   {"Info", me.intro},
    };
}

// k keeps the two classes' generated ids apart. For N messages, the ids run from k*100000+N down
// to k*100000+1, so the first (newest) message has the highest id.
void FillClass(SchoolClass& c, int k, std::vector<std::pair<std::string, std::string>>& files)
{
    for (int i = 0; i < kShowcaseMembers; ++i)
        c.members.push_back(ClassMember(i));
    // Newest first; the pinned ones head the board.
    for (int i = 0; i < kShowcaseMessages; ++i) {
        Message m;
        m.id = std::to_string(k * 100000 + kShowcaseMessages - i);
        // Authors step through the members by 5 from an offset of k, so the two classes start with
        // different posters.
        const int who = (i * 5 + k) % kShowcaseMembers;
        m.user = ShowcaseName(who);
        m.userId = MemberId(who);
        m.time = Stamp(i * 7);
        m.pinned = i < kShowcasePinned;
        // Only the first three pinned messages get distinct titles. Any pinned message after the
        // second is named 班费公示.
        m.title = m.pinned ? std::string("【置顶】") + (i == 0 ? "十年聚会通知" : i == 1 ? "通讯录请更新" : "班费公示")
                           : std::string("近况 ") + std::to_string(kShowcaseMessages - i);
        m.content = std::string(ShowcaseLine(i)) + "<br>" + ShowcaseLine(i + 5);
        // The reply page lists the newest reply first.
        for (int r = 0; r < (i % 4 == 0 ? 1 + i % 3 : 0); ++r) {
            const int replier = (who + r + 1) % kShowcaseMembers;
            m.replies.insert(m.replies.begin(),
                             {std::to_string(k * 100000 + 50000 + i * 3 + r), Stamp(i * 7 - r - 1),
                              ShowcaseLine(i + r + 3), ShowcaseName(replier), MemberId(replier)});
        }
        c.messages.push_back(m);
    }
    for (int i = 0; i < kShowcasePhotos; ++i) {
        Photo p;
        // k=1, i=0 gives photo id "1100" and comment id "1500". The comment id also names both
        // image files.
        p.id = std::to_string(k * 1000 + 100 + i);
        p.commentId = std::to_string(k * 1000 + 500 + i);
        const char* const titles[] = {"湖边日落", "春游", "雪后", "海边"};
        p.title = std::string(titles[i % 4]) + std::to_string(i / 4 + 1);
        const int who = i % kShowcaseMembers;
        p.uploadUser = ShowcaseName(who);
        p.uploadUserId = MemberId(who);
        p.uploadTime = "06-05-" + std::to_string(10 + i) + " 12:00";
        p.click = std::to_string(15 + i * 4);
        p.rank = "0";
        p.description = ShowcaseLine(i + 2);
        p.imageUrl = kImageBase + p.commentId + ".jpg";
        p.smallUrl = kImageBase + ("s_" + p.commentId) + ".jpg";
        // Photo i gets i%3 + 1 comments.
        for (int j = 0; j < i % 3 + 1; ++j)
            p.comments.push_back({ShowcaseName(who + j + 1), MemberId((who + j + 1) % kShowcaseMembers),
                                  Stamp(i * 3 + j), ShowcaseLine(i + j + 7)});
        // A full-size and a 120x90 picture are generated for each photo. They are collected here
        // and added by the caller after its Edit.
        files.emplace_back(p.imageUrl, ShowcasePicture(i, kShowcasePhotoWidth, kShowcasePhotoHeight));
        files.emplace_back(p.smallUrl, ShowcasePicture(i, 120, 90));
        c.photos.push_back(p);
    }
    for (int i = 0; i < kShowcaseNotes; ++i) {
        Note n;
        // Note ids also count down from the first note. The first kShowcaseSentNotes notes are
        // sent by the demo user, and the rest are received by him.
        n.id = std::to_string(k * 10000 + 700 + kShowcaseNotes - i);
        const bool sent = i < kShowcaseSentNotes;
        // other cycles through members 1 to kShowcaseMembers-1, so no note pairs the demo user
        // with himself.
        const int other = i % (kShowcaseMembers - 1) + 1;
        n.subject = sent ? "回复：好久不见" : "好久不见";
        n.content = ShowcaseLine(i + 1);
        n.senderName = sent ? ShowcaseName(0) : ShowcaseName(other);
        n.senderId = sent ? kDemoId : MemberId(other);
        n.receiverId = sent ? MemberId(other) : kDemoId;
        n.time = Stamp(i * 11);
        // Only notes after the seventh are marked read.
        n.read = i > 6;
        c.notes.push_back(n);
    }
}

} // namespace

void SeedShowcase(Simulator& sim)
{
    std::vector<std::pair<std::string, std::string>> files;
    // The demo user is added before the classes, and his classIds name the two classes created
    // below. Picture files are gathered during Edit and added to the simulator after it returns.
    sim.Edit([&](Scenario& s) {
        User demo;
        demo.name = kShowcaseUser5460;
        demo.password = "demo";
        demo.realName = ClassMember(0).realName;
        demo.userId = kDemoId;
        demo.profile = DemoProfile();
        demo.loginCount = 7;
        demo.classIds = {"20001", "20002"};
        s.users.push_back(demo);

        SchoolClass& a = s.Class("20001");
        a.schoolName = "北京市第一中学";
        a.schoolId = "3001";
        a.name = "高三(2)班";
        a.slogan = "友谊长存";
        a.manager = ShowcaseName(0);
        a.deputy = ShowcaseName(1);
        a.visitCount = "1024";
        FillClass(a, 1, files);

        SchoolClass& b = s.Class("20002");
        b.schoolName = "北京大学";
        b.schoolId = "4001";
        b.name = "计算机系2002级";
        b.slogan = "自强不息";
        b.manager = ShowcaseName(0);
        b.deputy = ShowcaseName(2);
        b.visitCount = "512";
        FillClass(b, 2, files);
    });
    for (auto& [url, bytes] : files)
        sim.AddFile(url, std::move(bytes), "image/jpeg");
}

int AddLive5460(Simulator& sim)
{
    return sim.Edit([](Scenario& s) {
        // Each call raises the arrivals counter, and its value numbers the new message's title and
        // picks its author. Without class 20001 the counter still rises and nothing is added.
        const int n = ++s.arrivals;
        SchoolClass* c = s.FindClass("20001");
        if (!c)
            return n;
        // The author cycles through members 1 to kShowcaseMembers-1, never the demo user.
        const int who = n % (kShowcaseMembers - 1) + 1;
        const std::string now = TimeText("%Y-%m-%d %H:%M");
        Message m;
        m.id = s.NewId();
        m.title = "新留言 " + std::to_string(n);
        m.time = now;
        m.content = ShowcaseLine(n);
        m.user = ShowcaseName(who);
        m.userId = MemberId(who);
        // The message goes in front of the first regular message, after the pinned ones, as a new
        // post on the board would.
        auto at = c->messages.begin();
        while (at != c->messages.end() && at->pinned)
            ++at;
        c->messages.insert(at, m);
        Note note;
        note.id = s.NewId();
        note.subject = "新悄悄话";
        note.content = ShowcaseLine(n + 4);
        note.senderName = ShowcaseName(who);
        note.senderId = MemberId(who);
        note.receiverId = kDemoId;
        note.time = now;
        // The note goes to the front of the class's notes and is addressed to the demo user, so
        // his note list shows it first.
        c->notes.insert(c->notes.begin(), note);
        return n;
    });
}

} // namespace tavrin::sim
