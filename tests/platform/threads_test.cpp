// The processor count follows the affinity a launcher gives the process, not the machine's.
#include "platform/threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

namespace {

TEST(ThreadsTest, UsableProcessorsFollowTheAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(platform::UsableProcessorCount(), static_cast<int>(cpus.size()));
    for (size_t narrowed : {size_t{1}, size_t{2}}) {
        // With one usable processor the second round is skipped. If the process may use CPUs 0, 2
        // and 5, the second round keeps 0 and 2 and expects a count of 2.
        if (narrowed > cpus.size()) break;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < narrowed; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        EXPECT_EQ(platform::UsableProcessorCount(), static_cast<int>(narrowed));
    }
    // The full mask saved at the start goes back, so the narrowing doesn't outlast the test.
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
}

}  // namespace
