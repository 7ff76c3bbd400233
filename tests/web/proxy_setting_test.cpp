#include "web/proxy_setting.h"

#include <map>

#include <gtest/gtest.h>

using namespace zorvane;

namespace {

TEST(ProxySetting, ChoiceFollowsTheSettingThenTheEnvironment)
{
    using Environment = std::map<std::string, std::string>;
    struct Case
    {
        std::string configured;
        std::string url;
        Environment environment;
        std::string variable; // "" = not from the environment
        std::optional<ProxySetting> proxy;
    };
    const Environment both = {{"https_proxy", "http://e:p@s.proxy.test:3128"},
                              {"http_proxy", "socks5h://h.proxy.test"}};
    const Case cases[] = {
        {"http://u:p%40ss%3A@p.test:8080/", "https://s.test/", both, "",
         ProxySetting{"http://p.test:8080", "u", "p@ss:"}},
        {"SOCKS5://p.test:1080", "https://s.test/", {}, "", ProxySetting{"socks5://p.test:1080", "", ""}},
        {"p.test:3128", "https://s.test/", {}, "", ProxySetting{"http://p.test:3128", "", ""}},
        {"ftp://p.test:21", "https://s.test/", both, "", std::nullopt},
        {"http://p.test:3128/path", "https://s.test/", both, "", std::nullopt},
        {"http://p.test:1",
         "https://s.test/",
         {{"no_proxy", "*"}},
         "",
         ProxySetting{"http://p.test:1", "", ""}},
        {"", "https://s.test/", both, "https_proxy", ProxySetting{"http://s.proxy.test:3128", "e", "p"}},
        {"", "http://s.test/", both, "http_proxy", ProxySetting{"socks5h://h.proxy.test", "", ""}},
        {"", "http://s.test/", {{"HTTP_PROXY", "x.test:1"}}, "", std::nullopt},
        {"",
         "http://s.test/",
         {{"HTTP_PROXY", "x.test:1"}, {"ALL_PROXY", "socks5://a.test:9"}},
         "ALL_PROXY",
         ProxySetting{"socks5://a.test:9", "", ""}},
        {"",
         "https://shop.S.test/x",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "a.test, .s.test"}},
         "",
         std::nullopt},
        {"",
         "https://nots.test/",
         {{"https_proxy", "x.test:1"}, {"NO_PROXY", "s.test"}},
         "https_proxy",
         ProxySetting{"http://x.test:1", "", ""}},
        {"", "https://s.test/", {{"https_proxy", "x.test:1"}, {"no_proxy", " * "}}, "", std::nullopt},
        {"", "https://[::1]:8/", {{"https_proxy", "x.test:1"}, {"no_proxy", "::1"}}, "", std::nullopt},
        {"", "https://s.test/", {{"https_proxy", "gopher://x.test"}}, "https_proxy", std::nullopt},
        // As libcurl matches: IP addresses whole or by CIDR range, names by domain.
        {"",
         "https://10.1.2.3/",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "10.0.0.0/8"}},
         "",
         std::nullopt},
        {"",
         "https://[fd00::5]/",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "fd00::/16"}},
         "",
         std::nullopt},
        {"",
         "https://127.0.0.1/",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "a.test\t127.0.0.1"}},
         "",
         std::nullopt},
        {"",
         "https://shop.s.test./",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "s.test"}},
         "",
         std::nullopt},
        {"",
         "https://10.1.2.3/",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "2.3,.1.2.3,10.1.2.4/30,10.1.2.3/33"}},
         "https_proxy",
         ProxySetting{"http://x.test:1", "", ""}},
        {"",
         "https://[::1]/",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "1,::2,127.0.0.1"}},
         "https_proxy",
         ProxySetting{"http://x.test:1", "", ""}},
        {"",
         "https://192.168.1.10/",
         {{"https_proxy", "x.test:1"}, {"no_proxy", "192.168.1.1,localhost"}},
         "https_proxy",
         ProxySetting{"http://x.test:1", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured + " | " + c.url);
        const ProxyChoice choice = chooseProxy(c.configured, c.url, [&](const char* name) {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        const ProxySource source = !c.configured.empty() ? ProxySource::Setting
                                   : c.variable.empty()  ? ProxySource::None
                                                         : ProxySource::Environment;
        EXPECT_EQ(choice.source, source);
        EXPECT_EQ(choice.variable, c.variable);
        EXPECT_EQ(choice.proxy, c.proxy);
        EXPECT_EQ(choice.usable(), source == ProxySource::None || c.proxy.has_value());
    }
}

TEST(ProxySetting, UserInformationIsNeverShown)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://TOKEN@p.test:3128", "http://***@p.test:3128"},
        {"http://user:pass@p.test:3128/", "http://***@p.test:3128/"},
        {"TOKEN@p.test:3128", "***@p.test:3128"},
        {"ftp://a:b@c@p.test", "ftp://***@p.test"},
        {"TOKEN@p.test/x://y", "***@p.test/x://y"},
        {"http://p.test:3128", "http://p.test:3128"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(hidePassword(text), shown) << text;
}

} // namespace
