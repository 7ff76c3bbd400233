// zorvane-cli's walk through a CONNECT proxy (tinyproxy) on 127.0.0.1 to the fixture shop.
#include <string>

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "base/text.h"
#include "tests/cli/cli_process.h"
#include "tests/search/fixture_shop.h"
#include "tests/support/scoped_environment.h"
#include "tests/web/tinyproxy_runner.h"

namespace zorvane::test {
namespace {

constexpr const char* kUser = "zorvane";
constexpr const char* kPassword = "s3cretPw"; // tinyproxy takes letters and digits only

// The log lines of the walk itself (its thread's prefix), time stamps cut.
std::vector<std::string> walkLines(const std::string& err)
{
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(err)) {
        if (line.size() > 9 && startsWith(line.substr(9), "搜索线程："))
            lines.push_back(line.substr(9));
    }
    return lines;
}

enum class Given
{
    Option,      // --proxy
    Setting,     // 代理 in the settings file's [配置]
    Environment, // https_proxy, no_proxy empty
    Bypassed,    // https_proxy, with the shop in no_proxy
};

TEST(CliProxy, WalkGoesThroughTheNamedProxyWithItsCredentials)
{
    if (!TinyProxyRunner::available())
        GTEST_SKIP() << TinyProxyRunner::kProgram << " is not installed";
    struct Case
    {
        Given given;
        std::string password;
        bool reachesShop;
    };
    const Case cases[] = {{Given::Option, "s3cretPw", true},
                          {Given::Setting, "s3cretPw", true},
                          {Given::Environment, "s3cretPw", true},
                          {Given::Bypassed, "s3cretPw", true},
                          {Given::Option, "wrong", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.given));
        FixtureShop shop;
        ASSERT_TRUE(shop.start());
        TinyProxyRunner proxy;
        ASSERT_TRUE(proxy.start(kUser, kPassword)) << proxy.log();
        const std::string origin = proxy.address();
        const std::string url = "http://" + std::string(kUser) + ":" + c.password + "@" + origin;
        const bool fromEnvironment = c.given == Given::Environment || c.given == Given::Bypassed;
        ScopedEnvironment environment({{"https_proxy", fromEnvironment ? url.c_str() : ""},
                                       {"HTTPS_PROXY", ""},
                                       {"all_proxy", ""},
                                       {"ALL_PROXY", ""},
                                       {"no_proxy", c.given == Given::Bypassed ? "127.0.0.1" : ""},
                                       {"NO_PROXY", ""}});
        TempDir dir;
        std::vector<std::string> args = {
            "search",          "-i",          "0", "--cacert", TestServer::caFile(), "--search-host",
            shop.searchHost(), "--no-history"};
        if (c.given == Given::Option)
            args.insert(args.end(), {"--proxy", url});
        if (c.given == Given::Setting) {
            writeFileBytes(dir.file("setsoft.ini"), utf8ToGbk("[配置]\r\n代理=" + url + "\r\n"));
            args.insert(args.end(), {"--config", dir.file("setsoft.ini")});
        }
        args.push_back(shop.firstPageUrl());

        // A refused password ends the walk at once, not after retries.
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, c.reachesShop ? 0 : 7) << run.err;
        if (!c.reachesShop) {
            EXPECT_EQ(linesOf(run.err).back(),
                      "zorvane-cli: ended, asking again cannot mend this: 代理拒绝了用户名或密码");
        }

        const std::vector<std::string> walk = walkLines(run.err);
        ASSERT_FALSE(walk.empty()) << "status " << run.status << ": " << run.err;
        const std::string named = "搜索线程：经代理访问：http://***@" + origin;
        if (c.given == Given::Bypassed)
            EXPECT_EQ(walk.front(), "搜索线程：(1页)正在搜索...");
        else
            EXPECT_EQ(walk.front(), named + (fromEnvironment ? "（环境变量https_proxy）" : ""));
        EXPECT_EQ(run.err.find(c.password), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("s3cr"), std::string::npos) << run.err;

        EXPECT_EQ(linesOf(run.out).size(), c.reachesShop ? 6u : 0u) << run.err;
        EXPECT_EQ(shop.requestedPages().size(), c.reachesShop ? 3u : 0u);
        for (const TestRequest& request : shop.requests())
            EXPECT_EQ(request.headerCount("Proxy-Authorization"), 0u);
        // The proxy's log names each tunnel it was asked for.
        const bool tunnelled = proxy.log().find("CONNECT " + shop.searchHost()) != std::string::npos;
        EXPECT_EQ(tunnelled, c.given != Given::Bypassed) << proxy.log();
    }
}

// A proxy address refused or named in the log never shows its user
// information, a token alone included.
TEST(CliProxy, RefusedProxyAddressHidesItsUserInformation)
{
    const std::pair<std::string, std::string> cases[] = {
        {"ftp://T0KEN@p.test:21", "ftp://***@p.test:21"},
        {"http://user:T0KEN@p.test:3128/path", "http://***@p.test:3128/path"},
    };
    for (const auto& [proxy, shown] : cases) {
        const CliRun run = runCli({"search", "--proxy", proxy, "https://search.jd.com/Search?keyword=x"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("T0KEN"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace zorvane::test
