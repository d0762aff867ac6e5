// The tavoexpr command: golden input/output, line handling and options.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> out;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// CTest runs the cases in parallel processes: every case gets files of its own.
std::string TempPath(const char* Suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "tavoexpr_" + info->name() + "_" + std::to_string(getpid()) + Suffix;
}

struct RunResult {
    int Status;
    std::string Output;
};

// Runs tavoexpr with Arguments (shell words), standard input from InputPath.
RunResult Tavoexpr(const std::string& Arguments, const std::string& InputPath = "/dev/null") {
    std::string out = TempPath(".out");
    std::string cmd = std::string("'") + TAVOEXPR_PATH + "' " + Arguments + " < '" + InputPath + "' > '" + out + "'";
    int rc = std::system(cmd.c_str());
    RunResult result{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out)};
    std::remove(out.c_str());
    return result;
}

std::string WriteInput(const std::string& Bytes) {
    std::string path = TempPath(".in");
    std::ofstream(path, std::ios::binary) << Bytes;
    return path;
}

TEST(Tavoexpr, GoldenFormulas) {
    std::string dir = TAVOEXPR_GOLDEN_DIR;
    RunResult run = Tavoexpr("", dir + "/formulas.txt");
    EXPECT_EQ(run.Status, 0);
    std::vector<std::string> actual = Lines(run.Output), expected = Lines(ReadFile(dir + "/formulas.expected"));
    std::vector<std::string> formulas = Lines(ReadFile(dir + "/formulas.txt"));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << formulas[i];
}

TEST(Tavoexpr, EveryInputLineGivesExactlyOneOutputLine) {
    // A carriage return belongs to the formula text (it ends the scanner's
    // line); a NUL byte is a character the grammar rejects; the last line
    // needs no line feed; a huge line is cut by the scanner.
    std::string input = std::string("2;\r\n") + "1 +\r\n" + "1 +\r2;\n" + std::string("1;\0\n", 4) +
                        std::string(100000, '(') + "\n" + "\n" + "3;";
    std::string path = WriteInput(input);
    RunResult run = Tavoexpr("", path);
    std::remove(path.c_str());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(Lines(run.Output), (std::vector<std::string>{"2", "rejected", "3", "rejected", "rejected", "rejected", "3"}));
}

TEST(Tavoexpr, EvaluatesFormulasGivenAsArguments) {
    RunResult ok = Tavoexpr("-e 'TESTFUNC(1 + 2 > 3 ? 2 : 3);' -e '2 * 3;'");
    EXPECT_EQ(ok.Status, 0);
    EXPECT_EQ(ok.Output, "9\n6\n");

    RunResult rejected = Tavoexpr("-e '1 +' -e '1;'");
    EXPECT_EQ(rejected.Status, 1);
    EXPECT_EQ(rejected.Output, "rejected\n1\n");

    RunResult error = Tavoexpr("-e '1/0;'");
    EXPECT_EQ(error.Status, 1);
    EXPECT_EQ(error.Output, "error: EZeroDivide: Floating point division by zero\n");
}

TEST(Tavoexpr, HelpAndUsageErrors) {
    RunResult help = Tavoexpr("--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Output.find("Usage: tavoexpr"), std::string::npos);
    EXPECT_NE(help.Output.find("rejected"), std::string::npos);
    EXPECT_EQ(Tavoexpr("--bogus 2>/dev/null").Status, 2);
    EXPECT_EQ(Tavoexpr("-e 2>/dev/null").Status, 2);
}

}  // namespace
