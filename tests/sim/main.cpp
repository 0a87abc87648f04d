// The standalone simulator: serves the showcase until stopped, so the whole
// client can be tried by hand with its proxy set to the printed address
// (scripts/demo does all of it).
// Usage: tavrin_sim [--accounts FOLDER] [--state FOLDER] [--tick SECONDS] [port]
//   --accounts  writes both demo accounts into that program folder before
//               it prints its address, unless the folder has accounts already;
//   --state     keeps the sites' data in that folder and goes on from what
//               an earlier run kept there;
//   --tick      new messages and notes arrive this often (60; 0: never);
//   port        0 picks a free one (8460).
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Showcase.h"
#include "tests/sim/SiteState.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/sim/Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    int port = 8460;
    int tick = 60;
    std::string accounts;
    std::string state;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--accounts") && i + 1 < argc)
            accounts = argv[++i];
        else if (!std::strcmp(argv[i], "--state") && i + 1 < argc)
            state = argv[++i];
        else if (!std::strcmp(argv[i], "--tick") && i + 1 < argc)
            tick = std::atoi(argv[++i]);
        else
            port = std::atoi(argv[i]);
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before any thread starts, so only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        tavrin::sim::Simulator sim(port);
        tavrin::sim::p5460::Install(sim);
        tavrin::sim::SeedShowcase(sim);
        tavrin::sim::chinaren::Site chinaren(sim);
        tavrin::sim::chinaren::SeedShowcase(chinaren, sim);
        // From the seeded sites: the accounts name the users and classes they serve.
        if (!accounts.empty() && !tavrin::sim::WriteShowcaseAccounts(accounts, sim, chinaren)) {
            std::fprintf(stderr, "could not write the demo accounts into %s\n", accounts.c_str());
            return 1;
        }
        std::unique_ptr<tavrin::sim::SiteState> kept;
        std::unique_ptr<tavrin::sim::StateKeeper> keeper;
        if (!state.empty()) {
            kept = std::make_unique<tavrin::sim::SiteState>(state, sim, chinaren);
            if (kept->Load())
                std::printf("the sites go on from %s\n", state.c_str());
            keeper = std::make_unique<tavrin::sim::StateKeeper>(*kept);
        }
        std::unique_ptr<tavrin::sim::ShowcaseTicker> ticker;
        if (tick > 0)
            ticker = std::make_unique<tavrin::sim::ShowcaseTicker>(sim, chinaren, tick);
        std::printf("provider simulator on 127.0.0.1:%d (set it as the client's HTTP proxy); "
                    "sign in as demo/demo (5460) or crdemo/demo (ChinaRen). Ctrl+C stops.\n",
                    sim.Port());
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
        ticker.reset();
        sim.Stop();
        // After the last request: what it changed is kept too.
        keeper.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
