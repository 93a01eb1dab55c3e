/*
 * Checks how an update check turns a service's reply into no update, a found update or an error.
 * The fixture tests set a reply on a local HTTPS server, build a configuration that points at it,
 * run `check_for_update` and compare the outcome, the requests received or both. A route has to be
 * set before the check that asks for it. The remaining tests call the helpers for addresses,
 * records, dates and page options directly, without a server.
 */
#include "plugins/updater/check.h"

#include <gtest/gtest.h>

#include "support/https_stub_server.h"

namespace qm {
namespace {

using nlohmann::json;
using testing::HttpsStubServer;
using testing::StubResponse;
using testing::TestCertificate;

// What the endpoint template in `config()` becomes once filled with the default target, the
// architecture and the running version.
constexpr const char* kPath = "/linux/x86_64/1.1.0";
// The platform keys looked for with the `appimage` bundle, in the order they are tried and in the
// JSON form the error message prints them.
constexpr const char* kFallbackKeys = R"(["linux-x86_64-appimage","linux-x86_64"])";

CheckOptions downgrades() {
  CheckOptions o;
  o.allow_downgrades = true;
  return o;
}
CheckOptions with_target(std::string target) {
  CheckOptions o;
  o.target = std::move(target);
  return o;
}
CheckOptions with_timeout(int ms) {
  CheckOptions o;
  o.timeout = std::chrono::milliseconds(ms);
  return o;
}

// A complete platform entry. Both fields are required: the cases that leave one out expect an
// error naming it.
json platform(const std::string& url = "https://dl.example/app") {
  return {{"url", url}, {"signature", "c2ln"}};
}

class UpdateCheck : public ::testing::Test {
 protected:
  // Returns a fresh copy each time, so a test can alter one field without touching another case.
  // Version 1.1.0 is the one every reply is compared with.
  UpdateCheckConfig config(std::string bundle = "appimage") const {
    UpdateCheckConfig c;
    c.endpoints = {server.base_url() + "/{{target}}/{{arch}}/{{current_version}}"};
    c.current_version = "1.1.0";
    c.arch = "x86_64";
    c.bundle_type = std::move(bundle);
    // The server's certificate is accepted only because this file vouches for it; with the field
    // empty the connection fails.
    c.ca_file = cert.pem_path();
    // Long enough for a local reply, and well above the time-outs of the stall cases, so those can
    // tell which value was applied.
    c.default_timeout = std::chrono::milliseconds(5000);
    return c;
  }

  /// A closed port on the loopback interface.
  static std::string refused_url() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port stays zero, which lets the system pick a free one in `bind`; `getsockname` then
    // reads the number back. The socket never listens and is closed at once, so a connection to
    // that port is refused.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/{{target}}";
  }

  // Must stay above `server`: members are built in the order they are declared, and the server is
  // built from this certificate.
  TestCertificate cert;
  HttpsStubServer server{cert};
};

/// What a check should end in: no update, an update of `version`, or an error starting with `error`.
struct Expect {
  enum Kind { NoUpdate, Update, Error } kind;
  // The expected version for `Update`, the start of the message for `Error`, and unused for
  // `NoUpdate`.
  std::string text;
};

// A failed ASSERT leaves only this function, so the caller's loop still goes on to its next case;
// `name` tells which case failed.
void expect_outcome(const CheckOutcome& outcome, const Expect& expected, const std::string& name) {
  switch (expected.kind) {
    case Expect::NoUpdate:
      ASSERT_TRUE(outcome.is_ok()) << name << ": " << outcome.error_message();
      // No update is a success holding an empty optional, not an error.
      EXPECT_FALSE(outcome.value().has_value()) << name;
      break;
    case Expect::Update: {
      ASSERT_TRUE(outcome.is_ok()) << name << ": " << outcome.error_message();
      const auto& found = outcome.value();
      ASSERT_TRUE(found.has_value()) << name;
      EXPECT_EQ(found->version.to_string(), expected.text) << name;
      break;
    }
    case Expect::Error:
      ASSERT_FALSE(outcome.is_ok()) << name;
      // Comparing only the start lets a case leave out a tail it does not want to pin, such as the
      // detail after `pub_date`.
      EXPECT_TRUE(outcome.error_message().starts_with(expected.text))
          << name << ": " << outcome.error_message();
      break;
  }
}

TEST_F(UpdateCheck, AnswersEachServiceReplyAsTheUpdaterMust) {
  struct Case {
    const char* name;
    StubResponse response;
    Expect expected;
    // Defaults for the last two fields let most rows stop after the expected outcome.
    std::string bundle = "appimage";
    CheckOptions options = {};
  };
  // Wraps a JSON value as a 200 reply; rows about other statuses or broken text build their
  // response by hand.
  const auto body = [](json j) { return StubResponse{200, j.dump()}; };
  const json linux_only = {{"linux-x86_64", platform()}};
  // Versions compare by semantic versioning, so 1.1.0-beta.1 is older than the running 1.1.0,
  // while 1.1.1-rc.1 is newer. Leading `v` letters are dropped, even two. A reply may carry `url`
  // and `signature` at the top or under `platforms`. The platform is looked up even when the
  // version is not newer: 1.0.0 for another system alone is an error, not a quiet no update.
  // Allowing downgrades accepts 1.0.0 but still not the same 1.1.0.
  const Case cases[] = {
      {"204", {204, ""}, {Expect::NoUpdate, ""}},
      {"same version", body({{"version", "1.1.0"}, {"platforms", linux_only}}), {Expect::NoUpdate, ""}},
      {"older version", body({{"version", "1.0.9"}, {"platforms", linux_only}}), {Expect::NoUpdate, ""}},
      {"newer with v prefix",
       body({{"version", "v1.2.0"}, {"platforms", linux_only}}),
       {Expect::Update, "1.2.0"}},
      {"newer under name",
       body({{"name", "vv2.0.0"}, {"url", "https://dl/x"}, {"signature", "s"}}),
       {Expect::Update, "2.0.0"}},
      {"pre-release of the running version",
       body({{"version", "1.1.0-beta.1"}, {"platforms", linux_only}}),
       {Expect::NoUpdate, ""}},
      {"newer pre-release",
       body({{"version", "1.1.1-rc.1"}, {"platforms", linux_only}}),
       {Expect::Update, "1.1.1-rc.1"}},
      {"404", {404, "{}"}, {Expect::Error, "Could not fetch a valid release JSON from the remote"}},
      {"500", {500, "oops"}, {Expect::Error, "Could not fetch a valid release JSON from the remote"}},
      {"302 without a location",
       {302, ""},
       {Expect::Error, "Could not fetch a valid release JSON from the remote"}},
      {"only another system",
       body({{"version", "1.2.0"}, {"platforms", {{"windows-x86_64", platform()}}}}),
       {Expect::Error, std::string("None of the fallback platforms `") + kFallbackKeys +
                           "` were found in the response `platforms` object"}},
      {"not newer and only another system",
       body({{"version", "1.0.0"}, {"platforms", {{"darwin-aarch64", platform()}}}}),
       {Expect::Error, std::string("None of the fallback platforms `") + kFallbackKeys + "`"}},
      {"no signature",
       body({{"version", "1.2.0"}, {"url", "https://dl/x"}}),
       {Expect::Error, "the `signature` field was not set on the updater response"}},
      {"no url",
       body({{"version", "1.2.0"}, {"signature", "s"}}),
       {Expect::Error, "the `url` field was not set on the updater response"}},
      {"platform entry without signature",
       body({{"version", "1.2.0"}, {"platforms", {{"linux-x86_64", {{"url", "https://dl/x"}}}}}}),
       {Expect::Error, "the `signature` field was not set on the updater response"}},
      {"no version",
       body({{"url", "https://dl/x"}, {"signature", "s"}}),
       {Expect::Error, "the `version` field was not set on the updater response"}},
      {"bad version",
       body({{"version", "1.2"}, {"platforms", linux_only}}),
       {Expect::Error, "unexpected end of input while parsing patch version number"}},
      {"bad pub_date",
       body({{"version", "1.2.0"}, {"pub_date", "2024-13-01T00:00:00Z"}, {"platforms", linux_only}}),
       {Expect::Error, "invalid value for `pub_date`: month out of range"}},
      {"pub_date without zone",
       body({{"version", "1.2.0"}, {"pub_date", "2024-05-01T00:00:00"}, {"platforms", linux_only}}),
       {Expect::Error, "invalid value for `pub_date`: "}},
      {"not JSON", {200, "<html>"}, {Expect::Error, "the updater response is not valid JSON"}},
      {"valid release with a field nested far too deep",
       {200,
        R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"https://dl/x","signature":"s"}},"deep":)" +
            std::string(100000, '[') + std::string(100000, ']') + "}"},
       {Expect::Error, "the updater response is nested deeper than 64 levels"}},
      {"downgrade allowed",
       body({{"version", "1.0.0"}, {"platforms", linux_only}}),
       {Expect::Update, "1.0.0"},
       "appimage",
       downgrades()},
      {"downgrade allowed, same version",
       body({{"version", "1.1.0"}, {"platforms", linux_only}}),
       {Expect::NoUpdate, ""},
       "appimage",
       downgrades()},
      {"caller's target",
       body({{"version", "1.2.0"}, {"platforms", {{"custom-key", platform()}}}}),
       {Expect::Update, "1.2.0"},
       "appimage",
       with_target("custom-key")},
  };
  // One server serves all rows, so the reply is set anew before each check. For `custom-key` the
  // route becomes `/custom-key/x86_64/1.1.0`.
  for (const auto& c : cases) {
    // The caller's target also replaces {{target}} in the address.
    server.route(c.options.target ? "/" + *c.options.target + "/x86_64/1.1.0" : kPath, c.response);
    expect_outcome(check_for_update(config(c.bundle), c.options), c.expected, c.name);
  }
}

// The key with the bundle type comes before the plain one, whatever else the reply offers.
TEST_F(UpdateCheck, TriesPlatformKeysInOrder) {
  struct Case {
    json platforms;
    std::string bundle;
    std::string url;  // expected download address, empty: the fallback error
  };
  // With both keys present the `appimage` address wins, and with the plain key alone that one is
  // used. An `unknown` bundle looks only for `linux-x86_64`, so a reply with nothing but the
  // `appimage` key does not match.
  const Case cases[] = {
      {{{"linux-x86_64", platform("https://a/plain")},
        {"linux-x86_64-appimage", platform("https://a/appimage")}},
       "appimage",
       "https://a/appimage"},
      {{{"linux-x86_64", platform("https://a/plain")}}, "appimage", "https://a/plain"},
      {{{"linux-x86_64-appimage", platform("https://a/appimage")}}, "unknown", ""},
      {{{"linux-aarch64", platform("https://a/arm")}}, "unknown", ""},
  };
  for (const auto& c : cases) {
    server.route(kPath, {200, json{{"version", "2.0.0"}, {"platforms", c.platforms}}.dump()});
    auto outcome = check_for_update(config(c.bundle), {});
    if (c.url.empty()) {
      ASSERT_FALSE(outcome.is_ok()) << c.platforms.dump();
      // Compared in full, since the list must hold the plain key alone when the bundle is unknown.
      EXPECT_EQ(outcome.error_message(),
                "None of the fallback platforms `[\"linux-x86_64\"]` were found in the response `platforms` "
                "object");
    } else {
      ASSERT_TRUE(outcome.is_ok()) << outcome.error_message();
      EXPECT_EQ(outcome.value()->download.url, c.url);
    }
  }
}

TEST_F(UpdateCheck, SendsTheRequestTheServiceExpects) {
  server.route(kPath, {204, ""});
  CheckOptions plain;
  CheckOptions custom;
  custom.headers = {{"Accept", "application/vnd.quillmoor+json"}, {"X-Channel", "beta"}};
  // The order matters: the first recorded request belongs to the plain options and the second to
  // the custom ones.
  for (const auto* options : {&plain, &custom}) {
    ASSERT_TRUE(check_for_update(config(), *options).is_ok());
  }
  const auto requests = server.requests();
  // Guards the indexing below and shows that each check sent a single request.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, kPath);
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  EXPECT_TRUE(requests[0].headers.at("user-agent").starts_with("quillmoor-updater/"))
      << requests[0].headers.at("user-agent");
  // The caller's `Accept` takes the place of the default `application/json`.
  EXPECT_EQ(requests[1].headers.at("accept"), "application/vnd.quillmoor+json");
  EXPECT_EQ(requests[1].headers.at("x-channel"), "beta");
}

/// The time-out libcurl reports in "Operation timed out after N milliseconds", or -1.
long reported_timeout(const std::string& err) {
  const auto at = err.find("timed out after ");
  // 16 is the length of `timed out after `, and `stol` stops at the first character that is no
  // digit, so "timed out after 300 milliseconds" gives 300.
  return at == std::string::npos ? -1 : std::stol(err.substr(at + 16));
}

TEST_F(UpdateCheck, FailsWithTheNetworkErrorWhenNoAnswerArrives) {
  StubResponse stall;
  // Makes the server hold back its answer, so only a time-out can end the request.
  stall.stall = true;
  server.route(kPath, stall);
  server.route("/linux", {204, ""});
  auto stalled_default = config();
  // Far below the 5000 ms set in `config()`, so the reported figure shows that the configured
  // default was used.
  stalled_default.default_timeout = std::chrono::milliseconds(300);
  auto refused = config();
  refused.endpoints = {refused_url()};
  auto untrusted = config();
  untrusted.ca_file.clear();  // the test certificate is trusted only through ca_file
  struct Case {
    const char* name;
    UpdateCheckConfig config;
    CheckOptions options;
    const char* contains;
    long timeout_ms;  // which time-out must have fired, 0: none
  };
  const Case cases[] = {
      {"stalled server, default time-out", stalled_default, {}, "timed out", 300},
      // The caller's time-out wins over the configured 5 s default.
      {"stalled server, caller's time-out", config(), with_timeout(200), "timed out", 200},
      {"connection refused", refused, {}, "Couldn't connect", 0},
      {"untrusted certificate", untrusted, {}, "certificate", 0},
  };
  for (const auto& c : cases) {
    auto outcome = check_for_update(c.config, c.options);
    ASSERT_FALSE(outcome.is_ok()) << c.name;
    const auto& err = outcome.error_message();
    // The port differs from run to run, so the expected start ends just before it.
    EXPECT_TRUE(err.starts_with("error sending request for url (https://127.0.0.1:"))
        << c.name << ": " << err;
    EXPECT_NE(err.find(c.contains), std::string::npos) << c.name << ": " << err;
    if (c.timeout_ms > 0) {
      // curl reads its own clock for the figure it reports, which can fall a little short.
      EXPECT_GE(reported_timeout(err), c.timeout_ms * 9 / 10) << err;
      // Together the bounds tell the time-outs apart: for 300 ms the figure must be at least 270
      // and below 5000. A message without a figure reads as -1 and fails the lower bound.
      EXPECT_LT(reported_timeout(err), 5000) << err;
    }
  }
}

// A failing endpoint, whether by status, connection or incomplete reply, hands over to the next
// one; an error comes back only when none gives a release.
TEST_F(UpdateCheck, WalksEndpointsInOrder) {
  server.route("/bad", {500, ""});
  server.route("/good",
               {200, json{{"version", "1.5.0"}, {"url", "https://dl/x"}, {"signature", "s"}}.dump()});
  server.route("/invalid", {200, json{{"version", "1.5.0"}}.dump()});
  server.route("/gone", {404, ""});
  struct Case {
    std::vector<std::string> paths;  // "!" is a refused connection
    Expect expected;
  };
  // The last three rows fix which error is kept. A connection error or a missing field from the
  // first endpoint is still reported when the second answers with a bad status, and the general
  // message appears when there were only bad statuses.
  const Case cases[] = {
      {{"/bad", "/good"}, {Expect::Update, "1.5.0"}},
      {{"!", "/good"}, {Expect::Update, "1.5.0"}},
      {{"/invalid", "/good"}, {Expect::Update, "1.5.0"}},
      {{"!", "/gone"}, {Expect::Error, "error sending request for url"}},
      {{"/invalid", "/bad"}, {Expect::Error, "the `url` field was not set on the updater response"}},
      {{"/bad", "/gone"}, {Expect::Error, "Could not fetch a valid release JSON from the remote"}},
  };
  for (const auto& c : cases) {
    auto cfg = config();
    cfg.endpoints.clear();
    // These paths hold no placeholders, so they reach the server as written; only the refused
    // address has a target to fill in.
    for (const auto& p : c.paths) cfg.endpoints.push_back(p == "!" ? refused_url() : server.base_url() + p);
    expect_outcome(check_for_update(cfg, {}), c.expected, c.paths[0] + " then " + c.paths[1]);
  }
}

TEST_F(UpdateCheck, RefusesToStartWithoutASecureEndpoint) {
  auto none = config();
  none.endpoints.clear();
  auto plain = config();
  // Added behind the working https endpoint, so a single plain address anywhere in the list must
  // be enough to refuse the check.
  plain.endpoints.push_back("http://127.0.0.1/{{target}}");
  expect_outcome(check_for_update(none, {}), {Expect::Error, "Updater does not have any endpoints set."},
                 "none");
  expect_outcome(check_for_update(plain, {}),
                 {Expect::Error, "The configured updater endpoint must use a secure protocol like `https`."},
                 "http");
  // The whole list has to be examined before the first request; otherwise the https endpoint would
  // have been asked already.
  EXPECT_TRUE(server.requests().empty());
}

TEST(UpdateEndpoint, FillsPlainAndEncodedPlaceholders) {
  EXPECT_EQ(fill_endpoint("https://u.example/{{target}}/{{arch}}/{{current_version}}", "linux", "x86_64",
                          "1.1.0", "unknown"),
            "https://u.example/linux/x86_64/1.1.0");
  // Covers braces percent-encoded in upper and lower case, and a placeholder in the query.
  // Filled-in values are encoded themselves: `+` becomes `%2B` and the control character `%01`,
  // while dots and hyphens stay.
  EXPECT_EQ(fill_endpoint(
                "https://u.example/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d/{{current_version}}?k={{bundle_type}}",
                "linux", "aarch64", "1.2.0-rc.1+build\x01", "appimage"),
            "https://u.example/linux/aarch64/1.2.0-rc.1%2Bbuild%01?k=appimage");
}

TEST_F(UpdateCheck, KeepsOnlyTheReleaseFieldsOfTheAnswer) {
  json platforms = {{"linux-x86_64", platform()}};
  // An unknown field inside a platform entry, to show that the filtering also reaches below the
  // top level.
  platforms["linux-x86_64"]["extra"] = {{"big", {1, 2, 3}}};
  // `tracking` is not a release field, and `url` is an object where text belongs. Neither may make
  // the check fail, because the address comes from the platform entry.
  server.route(kPath, {200, json{{"version", "1.2.0"},
                                 {"notes", "n"},
                                 {"platforms", platforms},
                                 {"tracking", {{"id", 1}}},
                                 {"url", {{"not", "text"}}}}
                                .dump()});
  const auto outcome = check_for_update(config(), {});
  ASSERT_TRUE(outcome.is_ok() && outcome.value()) << outcome.error_message();
  // Equality on the whole object proves that the extra fields are gone, including the one inside
  // the platform entry, while `notes` stays.
  EXPECT_EQ(outcome.value()->raw_json,
            (json{{"version", "1.2.0"}, {"notes", "n"}, {"platforms", {{"linux-x86_64", platform()}}}}));
}

TEST(UpdateRecord, CarriesWhatThePageReads) {
  FoundUpdate u;
  u.current_version = "1.1.0";
  u.version = parse_semver("1.2.0").value();
  // The raw reply keeps its `v1.2.0`, while the record's own `version` is written from the parsed
  // value as `1.2.0`.
  u.raw_json = {{"version", "v1.2.0"}, {"extra", 1}};
  // Compared in full while date and body are unset: their keys must be left out, not sent as null.
  EXPECT_EQ(update_record(7, u),
            (json{{"rid", 7}, {"currentVersion", "1.1.0"}, {"version", "1.2.0"}, {"rawJson", u.raw_json}}));
  u.date = "2024-05-01T12:00:00Z";
  u.body = "Notes";
  const auto full = update_record(8, u);
  EXPECT_EQ(full.at("date"), "2024-05-01T12:00:00Z");
  EXPECT_EQ(full.at("body"), "Notes");
}

TEST(Rfc3339, AcceptsValidAndNamesWhatIsWrong) {
  // Accepted besides the plain form: a fraction of a second, lower-case `t` and `z`, a space
  // between date and time, and offsets on either side of zero. 29 February passes because 2024 is
  // a leap year.
  for (const char* ok : {"2024-05-01T12:00:00Z", "2024-02-29T23:59:60.123+02:00", "2024-05-01t12:00:00z",
                         "2024-05-01 12:00:00-05:30"}) {
    EXPECT_TRUE(check_rfc3339(ok).is_ok()) << ok;
  }
  // Each text breaks one rule and must be answered with the reason for that rule. 29 February
  // fails in 2023, and hour 24 is out of range.
  const std::pair<const char*, const char*> bad[] = {
      {"2023-02-29T00:00:00Z", "day out of range"},
      {"2024-05-01", "expected 'T' between date and time"},
      {"2024-05-01T24:00:00Z", "time out of range"},
      {"2024-05-01T12:00:00", "missing time zone offset"},
      {"2024-05-01T12:00:00+2", "expected a time zone offset as +hh:mm"},
      {"2024-05-01T12:00:00Zjunk", "trailing characters after the date-time"},
      {"May 1, 2024", "expected a date as YYYY-MM-DD"},
  };
  for (const auto& [text, why] : bad) EXPECT_EQ(check_rfc3339(text).error_message(), why) << text;
}

TEST(CheckOptionsJson, ReadsThePagesOptions) {
  auto parsed = check_options_from_json(json{{"headers", {{"X-A", "1"}}},
                                             {"timeout", 1500},
                                             {"proxy", "http://proxy:3128"},
                                             {"target", "t"},
                                             {"allowDowngrades", true}});
  ASSERT_TRUE(parsed.is_ok()) << parsed.error_message();
  const auto& o = parsed.value();
  EXPECT_EQ(o.headers, (HttpHeaders{{"X-A", "1"}}));
  EXPECT_EQ(o.timeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(o.proxy, "http://proxy:3128");
  EXPECT_EQ(o.target, "t");
  EXPECT_TRUE(o.allow_downgrades);
  // Time-outs are held between 1000 and 30000 ms and fractions are cut off, so 1500.7 gives 1500.
  // Zero does not switch the time-out off but becomes 1000. 1e300 fits no integer type, so the
  // upper limit has to apply before the number is converted.
  const std::pair<json, long long> timeouts[] = {
      {0, 1000}, {0.0001, 1000}, {999, 1000}, {1500.7, 1500}, {30000, 30000}, {1e18, 30000}, {1e300, 30000},
  };
  for (const auto& [given, held] : timeouts) {
    const auto read = check_options_from_json(json{{"timeout", given}});
    ASSERT_TRUE(read.is_ok()) << given;
    EXPECT_EQ(read.value().timeout, std::chrono::milliseconds(held)) << given;
  }
  // Refused rather than corrected: a negative time-out is an error, unlike a small one, which is
  // raised to the minimum. The line break in the header value would otherwise begin a second
  // header line. Options that are no object, like the bare 3, fail as a whole.
  for (const json& bad :
       {json{{"timeout", -1}}, json{{"timeout", "soon"}}, json{{"headers", {{"X", "a\r\nHost: evil"}}}},
        json{{"allowDowngrades", "yes"}}, json(3)}) {
    EXPECT_FALSE(check_options_from_json(bad).is_ok()) << bad.dump();
  }
}

}  // namespace
}  // namespace qm
