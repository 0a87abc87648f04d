// The showcase's texts and its ticker.
#include "tests/sim/Showcase.h"


namespace tavrin::sim {

namespace {

const char* const kLines[] = {
    "最近还好吗？好久没有大家的消息了。",
    "今天路过母校，操场翻新了，教学楼还是老样子。",
    "谁还记得当年运动会的接力赛？我们班拿了第一！",
    "下个月我出差去北京，有空的同学一起吃个饭吧。",
    "翻出了毕业照，大家都好年轻啊。",
    "祝大家新年快乐，身体健康，万事如意！",
    "班主任王老师退休了，我们找时间去看看她吧。",
    "我换工作了，新电话在通讯录里，欢迎联系。",
    "有没有人知道小刘的新地址？",
    "周末在老地方聚会，收到请回复。",
    "孩子上小学了，时间过得真快。",
    "想念当年一起上晚自习的日子。",
};

const char* const kNames[] = {"李明", "王芳", "张伟", "刘洋", "陈静", "杨帆",
                              "赵磊", "黄丽", "周杰", "吴敏", "徐强", "孙燕"};

} // namespace

// The cast to unsigned keeps the index in range even for a negative n.
const char* ShowcaseLine(int n) { return kLines[static_cast<unsigned>(n) % (sizeof kLines / sizeof kLines[0])]; }
const char* ShowcaseName(int n) { return kNames[static_cast<unsigned>(n) % (sizeof kNames / sizeof kNames[0])]; }

ShowcaseTicker::ShowcaseTicker(Simulator& sim, chinaren::Site& site, int seconds)
{
    // sim and site are held by reference, so both must outlive the ticker.
    m_thread = std::thread([this, &sim, &site, seconds] {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            // The wait returns true only once stopping is set; a timeout returns false and lets
            // one round of additions run. The lock is held during that round, so the destructor
            // waits for it to finish.
            if (m_stop.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopping; }))
                return;
            // The 5460 side goes first, and its count is passed on to the ChinaRen side.
            chinaren::AddLive(site, AddLive5460(sim));
        }
    });
}

ShowcaseTicker::~ShowcaseTicker()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The flag is set under the lock, so the thread cannot miss it between checking the
        // predicate and waiting.
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

} // namespace tavrin::sim
