#include "web/proxy_setting.h"

#include <map>

#include <gtest/gtest.h>

using namespace zorvane;

namespace {

TEST(ProxySetting, ChoiceFollowsTheSettingThenTheEnvironment)
{
    struct Case
    {
        std::string configured;
        std::string url;
        std::map<std::string, std::string> environment;
        ProxySource source;
        std::string variable;
        std::optional<ProxySetting> proxy;
    };
    const std::map<std::string, std::string> env = {{"https_proxy", "http://e:p@e1.proxy.test:3128"},
                                                    {"http_proxy", "socks5h://e2.proxy.test:1080"}};
    const ProxySetting fromEnvHttps{"http://e1.proxy.test:3128", "e", "p"};
    const ProxySetting fromEnvHttp{"socks5h://e2.proxy.test:1080", "", ""};
    const Case cases[] = {
        {"http://u:p%40ss%3A@proxy.test:8080/", "https://s.test/", env, ProxySource::Setting, "",
         ProxySetting{"http://proxy.test:8080", "u", "p@ss:"}},
        {"SOCKS5://proxy.test:1080", "http://s.test/", env, ProxySource::Setting, "",
         ProxySetting{"socks5://proxy.test:1080", "", ""}},
        {"proxy.test:3128",
         "https://s.test/",
         {},
         ProxySource::Setting,
         "",
         ProxySetting{"http://proxy.test:3128", "", ""}},
        {"https://user@proxy.test",
         "https://s.test/",
         {},
         ProxySource::Setting,
         "",
         ProxySetting{"https://proxy.test", "user", ""}},
        {"ftp://proxy.test:21", "https://s.test/", env, ProxySource::Setting, "", std::nullopt},
        {"http://proxy.test:3128/path", "https://s.test/", env, ProxySource::Setting, "", std::nullopt},
        {"socks4://proxy.test:1080", "https://s.test/", env, ProxySource::Setting, "", std::nullopt},
        {"", "https://s.test/", env, ProxySource::Environment, "https_proxy", fromEnvHttps},
        {"", "http://s.test/", env, ProxySource::Environment, "http_proxy", fromEnvHttp},
        {"  ",
         "https://s.test/",
         {{"HTTPS_PROXY", "e3.proxy.test:1"}},
         ProxySource::Environment,
         "HTTPS_PROXY",
         ProxySetting{"http://e3.proxy.test:1", "", ""}},
        {"", "http://s.test/", {{"HTTP_PROXY", "e3.proxy.test:1"}}, ProxySource::None, "", std::nullopt},
        {"",
         "http://s.test/",
         {{"HTTP_PROXY", "e3.proxy.test:1"}, {"ALL_PROXY", "socks5://e4.proxy.test:9"}},
         ProxySource::Environment,
         "ALL_PROXY",
         ProxySetting{"socks5://e4.proxy.test:9", "", ""}},
        {"",
         "https://shop.S.test/x",
         {{"https_proxy", "e3.proxy.test:1"}, {"no_proxy", "a.test, .s.test"}},
         ProxySource::None,
         "",
         std::nullopt},
        {"",
         "https://s.test/",
         {{"https_proxy", "e3.proxy.test:1"}, {"NO_PROXY", "s.test"}},
         ProxySource::None,
         "",
         std::nullopt},
        {"",
         "https://nots.test/",
         {{"https_proxy", "e3.proxy.test:1"}, {"no_proxy", "s.test"}},
         ProxySource::Environment,
         "https_proxy",
         ProxySetting{"http://e3.proxy.test:1", "", ""}},
        {"",
         "https://s.test/",
         {{"https_proxy", "e3.proxy.test:1"}, {"no_proxy", "*"}},
         ProxySource::None,
         "",
         std::nullopt},
        {"",
         "https://[::1]:8/",
         {{"https_proxy", "e3.proxy.test:1"}, {"no_proxy", "::1"}},
         ProxySource::None,
         "",
         std::nullopt},
        {"http://p.test:1",
         "https://s.test/",
         {{"no_proxy", "*"}},
         ProxySource::Setting,
         "",
         ProxySetting{"http://p.test:1", "", ""}},
        {"",
         "https://s.test/",
         {{"https_proxy", "gopher://x"}},
         ProxySource::Environment,
         "https_proxy",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured + " | " + c.url);
        const ProxyChoice choice = chooseProxy(c.configured, c.url, [&](const char* name) {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.variable, c.variable);
        EXPECT_EQ(choice.proxy, c.proxy);
        EXPECT_EQ(choice.usable(), c.source == ProxySource::None || c.proxy.has_value());
    }
}

TEST(ProxySetting, PasswordIsHidden)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://u:secret@p.test:8080", "http://u:***@p.test:8080"},
        {"socks5h://u:se@cr:et@p.test", "socks5h://u:***@p.test"},
        {"u:secret@p.test:1", "u:***@p.test:1"},
        {"http://u@p.test:8080", "http://u@p.test:8080"},
        {"http://p.test:8080", "http://p.test:8080"},
        {"not a url: x@y", "not a url:***@y"}, // what might be a password is hidden all the same
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(hidePassword(text), shown) << text;
}

} // namespace
