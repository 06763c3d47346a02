/*
 * Checks a library opened while the program runs: a function is looked up by name and handed back
 * as a typed pointer, or as null when the library or the name is missing. The second case looks
 * one up from four threads, then calls each result.
 */
#include "base/LateLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

using namespace kivora;

TEST(LateLibrary, MissingLibraryGivesNoFunctions) {
    LateLibrary missing("libkivora-no-such-library.so.0");
    EXPECT_FALSE(missing.available());
    EXPECT_EQ(missing.function<std::size_t (*)(const char*)>("strlen"), nullptr);
}

TEST(LateLibrary, FunctionsOfAnOpenedLibraryWorkAndMissingNamesAreNull) {
    LateLibrary libc("libc.so.6");
    // The first use may come from several threads at once: one opening, one handle.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and nothing
    // reallocates under them.
    std::vector<std::size_t (*)(const char*)> found(4, nullptr);
    for (std::size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = libc.function<std::size_t (*)(const char*)>("strlen"); });
    for (std::thread& t : threads) t.join();
    for (auto* f : found) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f("kivora"), 6u);
    }
    EXPECT_TRUE(libc.available());
    EXPECT_EQ(libc.function<void (*)()>("kivora_no_such_function"), nullptr);
}
