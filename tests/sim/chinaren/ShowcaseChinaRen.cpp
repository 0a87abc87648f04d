// The ChinaRen half of the showcase: two classes with a founder, an
// announcement, a birthday and a vote, a long board (its posts ask for the
// site's verification pictures), an album of generated pictures with
// comments, members with every detail and notes for the demo user.
#include "tests/sim/Showcase.h"
#include "tests/sim/chinaren/SiteChinaRen.h"

#include "providers/chinaren/site.h"

#include <ctime>
#include <string>

namespace tavrin::sim::chinaren {

namespace {

// Index i of this list is the same person as Real(i) and as member i in FillClass, which reads
// kUsers[i] for every i below kShowcaseMembers; index 0 is the demo user, who founds the classes
// and owns the only deletable rows.
const char* const kUsers[] = {"crdemo", "wangfang", "zhangwei", "liuyang", "chenjing", "yangfan",
                              "zhaolei", "huangli", "zhoujie", "wumin", "xuqiang", "sunyan"};

// A board stamp with its weekday, hours before 2005-05-31 21:00: the
// showcase's history, older than any post.
std::string Stamp(int hoursBack)
{
    // Zero-initialised, so the minutes, seconds and any field not set below are 0.
    std::tm t{};
    t.tm_year = 105;
    t.tm_mon = 4;
    t.tm_mday = 31;
    // The hour goes negative once hoursBack passes 21, and mktime normalises it into earlier days:
    // hoursBack 30 gives tm_hour -9, which is 15:00 on the previous day.
    t.tm_hour = 21 - hoursBack;
    // A value of -1 lets mktime work out daylight saving from the local zone, so the hour set here
    // is the hour BoardTime prints back.
    t.tm_isdst = -1;
    return BoardTime(std::mktime(&t));
}

// Milliseconds since 1970, as the album's scripts give them.
std::string Crtm(int daysBack) { return std::to_string(1120118400000LL - daysBack * 86400000LL); }

// Members, board authors, comment authors and note senders all go through this one index, so the
// real names line up with the kUsers entries.
const char* Real(int i) { return ShowcaseName(i); }

// Fills one class's pages; k (1 or 2) keeps the ids of the two classes apart: board rows
// k*100000+, photos k*1000+200+, notes k*1000+700+. It runs inside Site::Edit, and it also
// registers each album picture on sim.
void FillClass(Class& c, int k, Simulator& sim)
{
    c.founder = Real(0);
    // For example, k 1 gives "9520" + "8801", which is "95208801".
    c.voiceNumber = "9520" + std::to_string(8800 + k);
    c.enrolYear = k == 1 ? "1999" : "2001";
    c.memberCount = std::to_string(kShowcaseMembers);
    c.created = "2003-09-0" + std::to_string(k);
    c.administrators = {kUsers[0], kUsers[1]};
    c.birthdays = ShowcaseBirthdays();
    c.online = std::string("<a href=\"/user/user_info.jsp?name=") + kUsers[1] + "\" class=cr4>" + Real(1) + "</a>";
    c.announcement = std::string("<font color=red>十年聚会定在八月八日，地点见置顶留言。</font><br>") + ShowcaseLine(k);
    c.vote = VoteForm::Ballot;
    c.voteCreator = Real(0);
    c.voteReason = "定一下聚会的时间";
    c.voteTitle = "聚会去哪里？";
    // Replaces the Class default of 5, so the board is paged 20 rows at a time.
    c.rowsPerPage = 20;
    for (int i = 0; i < kShowcaseMembers; ++i) {
        Member m;
        m.userName = kUsers[i];
        m.realName = Real(i);
        m.alts = {i == 0 ? "班级创建人" : "班级成员"};
        m.visitTime = std::to_string(30 + i * 2);
        // Stamp gives the date, then hh:mm:ss, then the weekday; the first 16 characters keep the
        // date and the minutes only.
        m.lastVisit = Stamp(i * 9).substr(0, 16);
        // One value for each of the 17 labels, in the order of kDetailLabels; odd i alternates the
        // sex, the job and the workplace.
        const std::string values[17] = {i % 2 ? "女" : "男",
                                        std::string(kUsers[i]) + "@chinaren.com",
                                        std::to_string(600000 + i),
                                        "138" + std::to_string(20000000 + i * 7717),
                                        "1983-0" + std::to_string(i % 9 + 1),
                                        "本科",
                                        i % 2 ? "教育" : "计算机/互联网",
                                        "上海",
                                        i % 2 ? "上海某中学" : "上海某网络公司",
                                        "上海市徐汇区漕溪北路" + std::to_string(100 + i) + "号",
                                        "上海市长宁区延安西路" + std::to_string(200 + i) + "弄",
                                        "2000" + std::to_string(30 + i),
                                        "021-6" + std::to_string(4000000 + i * 313),
                                        "http://www.example.com/~" + std::string(kUsers[i]),
                                        std::to_string(700000 + i),
                                        std::string(kUsers[i]) + "@example.com",
                                        std::string("我是") + Real(i) + "。" + ShowcaseLine(i + 3)};
        // Pairs values[j] with kDetailLabels[j], so reordering either array puts values under the
        // wrong labels.
        for (int j = 0; j < 17; ++j)
            m.details[kDetailLabels[j]] = values[j];
        c.members.push_back(m);
    }
    for (int i = 0; i < kShowcaseMessages; ++i) {
        BoardRow row;
        // Ids count down because the board is stored newest first: with N messages and k 1, row 0
        // gets 100000+N and the last row gets 100001.
        row.id = std::to_string(k * 100000 + kShowcaseMessages - i);
        // Stepping i by 7 spreads the authors over the members, and adding k makes the two classes
        // start at different members.
        const int who = (i * 7 + k) % kShowcaseMembers;
        row.user = kUsers[who];
        // Each row is 6 hours older than the one before it, which matches the newest-first order.
        row.time = Stamp(i * 6);
        // Only the first kShowcasePinned rows are pinned, so the pinned rows head the list, as
        // Class::board expects.
        row.pinned = i < kShowcasePinned;
        row.content = row.pinned ? std::string("【置顶】") + ShowcaseLine(9 + i) : std::string(ShowcaseLine(i));
        // Only the demo user's own rows offer the delete link.
        row.deletable = who == 0;
        c.board.push_back(row);
    }
    for (int i = 0; i < kShowcasePhotos; ++i) {
        AlbumPhoto p;
        // For example, k 2 and i 3 give photo id 2203.
        p.id = std::to_string(k * 1000 + 200 + i);
        p.realName = Real(i % kShowcaseMembers);
        const char* const titles[] = {"湖边日落", "春游", "雪后", "海边"};
        // The four titles cycle and are numbered by round: i 5 gives the second title with "2"
        // after it.
        p.title = std::string(titles[i % 4]) + std::to_string(i / 4 + 1);
        p.intro = ShowcaseLine(i + 4);
        p.crtm = Crtm(i * 3);
        p.clicks = std::to_string(20 + i * 5);
        p.imageSize = std::to_string(kShowcasePhotoWidth) + "*" + std::to_string(kShowcasePhotoHeight);
        // The generated bytes set fileSize and are served at the photo's own AlbumImageUrl, so the
        // size that the page states matches the file that is served.
        const std::string bytes = ShowcasePicture(i, kShowcasePhotoWidth, kShowcasePhotoHeight);
        p.fileSize = std::to_string(bytes.size());
        sim.AddFile(AlbumImageUrl(c.id, p), bytes, "image/jpeg");
        // Each photo gets between one and three comments (i%3+1).
        for (int j = 0; j < i % 3 + 1; ++j) {
            AlbumComment comment;
            comment.photoId = p.id;
            comment.realName = Real(i + j + 1);
            // Comment j is j days newer than its photo; for i 0 and j 1, daysBack is -1, which
            // lands after the base time.
            comment.crtm = Crtm(i * 3 - j);
            comment.text = ShowcaseLine(i + j + 6);
            c.albumComments.push_back(comment);
        }
        c.album.push_back(p);
    }
    for (int i = 0; i < kShowcaseNotes; ++i) {
        // from runs from 1 to kShowcaseMembers-1, so the demo user never sends a note to itself.
        const int from = i % (kShowcaseMembers - 1) + 1;
        // The ids count down, newest first; the toUser field is empty, so every member of the
        // class sees the note.
        c.notes.push_back({std::to_string(k * 1000 + 700 + kShowcaseNotes - i), Stamp(i * 13).substr(0, 16),
                           kUsers[from], Real(from), ShowcaseLine(i + 2), ""});
    }
}

} // namespace

// One HTML cell: the cake picture, a link to member 2 and a hidden MIDI embed, separated by CRLF.
std::string ShowcaseBirthdays()
{
    // The cake and the song come from the site's own image host, whose
    // folders the program finds in its styles.
    const std::string host = std::string("http://") + tavrin::chinaren::kImageHost;
    return "<img src=\"" + host + "/product/tavrin3/images/cake.gif\" width=300 >&nbsp;<a href=\"/user/user_info.jsp?name=" +
           kUsers[2] + "\">" + Real(2) + "</a>\r\n<embed src=\"" + host +
           "/cs/sms/tavrin3/sound/birthday.mid\" hidden=true>";
}

// All the seeding happens in one Edit, under the state lock; the demo user's classIds set the
// order of the classes on the home page.
void SeedShowcase(Site& site, Simulator& sim)
{
    site.Edit([&](Data& d) {
        User demo;
        demo.name = "crdemo";
        demo.password = "demo";
        demo.realName = Real(0);
        demo.classIds = {"8801", "8802"};
        d.users.push_back(demo);

        // Class a is filled before class b is added, because the push_back inside AddClass can
        // reallocate classes and leave the reference a dangling.
        Class& a = d.AddClass("8801");
        a.schoolId = "501";
        a.schoolName = "上海市实验中学";
        a.name = "初三(4)班";
        a.heading = "上海市实验中学 初三(4)班";
        FillClass(a, 1, sim);

        Class& b = d.AddClass("8802");
        b.schoolId = "502";
        b.schoolName = "复旦大学";
        b.name = "物理系2001级";
        b.heading = "复旦大学 物理系2001级";
        FillClass(b, 2, sim);
    });
}

// Adds new activity to class 8801: a board row placed just below the pinned rows and a note at the
// head of the list; it does nothing if that class is absent.
void AddLive(Site& site, int n)
{
    site.Edit([n](Data& d) {
        Class* c = d.FindClass("8801");
        if (!c)
            return;
        const int from = n % (kShowcaseMembers - 1) + 1;
        const std::time_t now = std::time(nullptr);
        BoardRow row;
        // NewId's counter starts above every id the seeded board, album and notes hold, so the new
        // row cannot clash with them.
        row.id = d.NewId();
        row.user = kUsers[from];
        // Uses the real clock, so the row is newer than every seeded stamp.
        row.time = BoardTime(now);
        row.content = std::string("新留言：") + ShowcaseLine(n);
        row.deletable = false;
        // Skips past the leading pinned rows, so the pinned rows stay on top and the new row
        // becomes the newest unpinned one.
        auto at = c->board.begin();
        while (at != c->board.end() && at->pinned)
            ++at;
        c->board.insert(at, row);
        Note note;
        note.id = d.NewId();
        // Uses the same minute-precision format as the seeded notes, which cut Stamp to 16
        // characters.
        note.time = TimeText("%Y-%m-%d %H:%M", now);
        note.fromUser = kUsers[from];
        note.fromReal = Real(from);
        note.content = ShowcaseLine(n + 4);
        c->notes.insert(c->notes.begin(), note);
    });
}

} // namespace tavrin::sim::chinaren
