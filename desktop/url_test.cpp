#include "desktop/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvra::desktop::url_test {
namespace {

struct SerialisationCase {
  const char* input;
  // None when the text must not parse.
  std::optional<std::string> serialised;
};

TEST(ParseUrlTest, SerialisesAsBrowsersDo) {
  const SerialisationCase cases[] = {
      // Preprocessing, scheme and host case, the empty path.
      {"HTTPS://EXAMPLE.COM", "https://example.com/"},
      {" \x01 http://example.com/a b \x1f ", "http://example.com/a%20b"},
      {"ht\ttp://exa\nmple.com/\r", "http://example.com/"},
      {"https:example.org", "https://example.org/"},
      {"https://////example.com///", "https://example.com///"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      // User information, ports.
      {"http://user:pass@example.com:8080/p?q#f", "http://user:pass@example.com:8080/p?q#f"},
      {"http://:secret@example.com/", "http://:secret@example.com/"},
      {"http://:@example.com/", "http://example.com/"},
      {"http://a b:c@d@example.com/", "http://a%20b:c%40d@example.com/"},
      {"http://user@/", std::nullopt},
      {"http://example.com:80/", "http://example.com/"},
      {"https://example.com:443", "https://example.com/"},
      {"http://example.com:443/", "http://example.com:443/"},
      {"http://example.com:000080/", "http://example.com/"},
      {"http://example.com:65535/", "http://example.com:65535/"},
      {"http://example.com:65536/", std::nullopt},
      {"http://example.com:8a/", std::nullopt},
      {"http://example.com:/", "http://example.com/"},
      {"ws://example.com:80/", "ws://example.com/"},
      {"ftp://example.com:21/", "ftp://example.com/"},
      // Paths: dot segments, percent-encoding by the path set.
      {"https://example.com/./a/../b/%2e%2E/c", "https://example.com/c"},
      {"https://example.com/a/..", "https://example.com/"},
      {"https://example.com/{x}^`\"<>|", "https://example.com/%7Bx%7D%5E%60%22%3C%3E|"},
      {"https://example.com/é?é#é", "https://example.com/%C3%A9?%C3%A9#%C3%A9"},
      {"https://example.com/%41%zz", "https://example.com/%41%zz"},
      // Queries and fragments.
      {"https://example.com/?a b'c", "https://example.com/?a%20b%27c"},
      {"foo://h/?a b'c", "foo://h/?a%20b'c"},
      {"https://example.com/#a b`", "https://example.com/#a%20b%60"},
      // Hosts: percent-decoding, forbidden code points, names that are
      // not ASCII.
      {"http://%65xample.com/", "http://example.com/"},
      {"https://ex ample.org/", std::nullopt},
      {"https://exa%23mple.org/", std::nullopt},
      {"http://a<b/", std::nullopt},
      {"http://a^b/", std::nullopt},
      {"http://%ff/", std::nullopt},
      {"http:///", std::nullopt},
      {"http://", std::nullopt},
      {"https://faß.example/", "https://xn--fa-hia.example/"},
      {"https://☕.example/", "https://xn--53h.example/"},
      {"https://%E2%98%95.EXAMPLE/", "https://xn--53h.example/"},
      {"https://-é.com/", "https://xn----bga.com/"},
      {"https://XN--53H.example/", "https://xn--53h.example/"},
      {"https://xn--a.com/", std::nullopt},
      {"https://\xC2\xAD/", std::nullopt},
      {"https://é%.com/", std::nullopt},
      // IPv4 in its number forms.
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://127.0.0.1./", "http://127.0.0.1/"},
      {"http://4294967295/", "http://255.255.255.255/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://%30/", "http://0.0.0.0/"},
      {"http://1.0x/", "http://1.0.0.0/"},
      {"http://4294967296/", std::nullopt},
      {"http://0x100000000/", std::nullopt},
      {"http://999999999999999999999999/", std::nullopt},
      {"http://1.2.3.4.5/", std::nullopt},
      {"http://256.0.0.1/", std::nullopt},
      {"http://1.2.3.256/", std::nullopt},
      {"http://09/", std::nullopt},
      {"http://example.255/", std::nullopt},
      {"http://1.2.3.4.example/", "http://1.2.3.4.example/"},
      // IPv6.
      {"http://[0:0::1]/", "http://[::1]/"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
      {"http://[0:f:0:0:f:f:0:0]/", "http://[0:f::f:f:0:0]/"},
      {"http://[::ffff:192.168.0.1]:8080/", "http://[::ffff:c0a8:1]:8080/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[1:2:3:4:5:6:7:8:9]/", std::nullopt},
      {"http://[1::1::1]/", std::nullopt},
      {"http://[::1/", std::nullopt},
      {"http://[:1]/", std::nullopt},
      {"http://[1:2:3]/", std::nullopt},
      {"http://[1:2:3:]/", std::nullopt},
      {"http://[ffff::127.00.0.1]/", std::nullopt},
      {"http://[ffff::127.0.0.4000]/", std::nullopt},
      {"http://[ffff::127.0.0]/", std::nullopt},
      {"http://[1:1:1:1:1:1:1:127.0.0.1]/", std::nullopt},
      {"http://[www.example.com]/", std::nullopt},
      // Opaque paths.
      {"MAILTO:Ana.Silva@example.com", "mailto:Ana.Silva@example.com"},
      {"mailto:a b@c", "mailto:a b@c"},
      {"mailto:a@b ?x", "mailto:a@b%20?x"},
      {"mailto:é@x%40y", "mailto:%C3%A9@x%40y"},
      {"mailto:a@b?subject=Hi there#top", "mailto:a@b?subject=Hi%20there#top"},
      {"urn:", "urn:"},
      // Other schemes with an authority, and file URLs.
      {"foo://Host:99/p", "foo://Host:99/p"},
      {"foo://", "foo://"},
      {"foo://exa[mple.org/", std::nullopt},
      {"foo:/.//x", "foo:/.//x"},
      {"kelvra://kelvra.localhost/index.html", "kelvra://kelvra.localhost/index.html"},
      {"file:///C|/demo", "file:///C:/demo"},
      {"file:///C:/..", "file:///C:/"},
      {"file://loc%61lhost/", "file:///"},
      {"FILE:/etc/passwd", "file:///etc/passwd"},
      {"file://Example.com/a", "file://example.com/a"},
      // Nothing to resolve a relative reference against.
      {"", std::nullopt},
      {"just some words", std::nullopt},
      {"www.example.com", std::nullopt},
      {"/path", std::nullopt},
      {"1http://example.com/", std::nullopt},
      {":x", std::nullopt},
  };
  for (const SerialisationCase& test : cases) {
    SCOPED_TRACE(test.input);
    const std::optional<Url> url = parse_url(test.input);
    if (!test.serialised) {
      EXPECT_FALSE(url.has_value()) << url->serialize();
      continue;
    }
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->serialize(), *test.serialised);
  }
}

TEST(ParseUrlTest, SeparatesTheParts) {
  const std::optional<Url> web = parse_url("HTTP://u%20ser:p@ss@[::1]:81/a/b?q=1#f");
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->scheme, "http");
  EXPECT_EQ(web->username, "u%20ser");
  EXPECT_EQ(web->password, "p%40ss");
  ASSERT_TRUE(web->host.has_value());
  EXPECT_EQ(web->host->kind, UrlHostKind::Ipv6);
  EXPECT_EQ(web->port, 81);
  EXPECT_EQ(web->serialize_path(), "/a/b");
  EXPECT_EQ(web->query, "q=1");
  EXPECT_EQ(web->fragment, "f");

  const std::optional<Url> mail = parse_url("mailto:a@b.c");
  ASSERT_TRUE(mail.has_value());
  EXPECT_FALSE(mail->host.has_value());
  EXPECT_EQ(mail->opaque_path, "a@b.c");
  EXPECT_FALSE(mail->query.has_value());
  EXPECT_FALSE(mail->fragment.has_value());

  // An empty query or fragment is still there.
  const std::optional<Url> empty_parts = parse_url("mailto:a@b.c?#");
  ASSERT_TRUE(empty_parts.has_value());
  EXPECT_EQ(empty_parts->query, "");
  EXPECT_EQ(empty_parts->fragment, "");
}

TEST(ParseUrlTest, ReadsBytesThatAreNotUtf8AsReplacementCharacters) {
  const std::optional<Url> url = parse_url("https://example.com/\xff");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->serialize(), "https://example.com/%EF%BF%BD");
}

}  // namespace
}  // namespace kelvra::desktop::url_test
