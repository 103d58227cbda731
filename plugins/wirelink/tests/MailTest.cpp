// E-mail messages: the MIME text we write, judged by python3's email
// package, and messages read back from fetched bytes.
#include <cstring>

#include "EMailImpl.h"
#include "tarnc/Image.h"
#include "wirelink_testkit/WireTestUtil.h"

namespace mail_test {

using namespace wltest;

namespace {

// Checks the MIME text a CEMail writes and what it reads out of raw message bytes, with no network
// involved. Tests compose a message, attach content and write it for some recipients; the result
// is compared literally, parsed by python3, or narrowed to bytes and read back as a fetched
// message. The written text holds one byte per 16-bit unit, which is what makes the narrowing
// lossless. The clock is set on the class and not on one message, so a test that fixes it must
// restore it before it can leave.
int64_t FixedClock() { return 134000000000000000LL; }

MRef<CEMail> Composed(const char16_t* subject, const char16_t* body) {
  return MRef<CEMail>(CEMail::MakeComposed(subject, body));
}

// The message written for the recipients; empty with *answer set when refused.
std::u16string Write(CEMail* m, const char16_t* to, const char16_t* cc, uint32_t* answer = nullptr) {
  MRef<IStr> out(MakeStr()), t(MakeStr(to)), c(cc ? MakeStr(cc) : nullptr);
  MSGS_NetMailWrite r{out.get(), t.get(), c.get()};
  uint32_t a = AsU32(m->Msg(MSG_NetMailWrite, MpPtr(&r)));
  if (answer) *answer = a;
  // The text is copied out because the string object is released when this function returns.
  return std::u16string(out->StrPtr(), out->StrLen());
}

// 8-bit text as the wire carries it (units above 255 would show as '?').
std::string Wire(const std::u16string& t) {
  std::string s;
  for (char16_t c : t) s.push_back(c < 256 ? static_cast<char>(c) : '?');
  return s;
}

// Answers 1 when the part was taken and 0 when it was refused. Arrays, strings and images all go
// in through the same message, and the kind of object decides how the part is written.
uint32_t Attach(CEMail* m, IMObject* content, const char16_t* name) {
  MSGS_NetMailAttach r{content, name};
  return AsU32(m->Msg(MSG_NetMailAttach, MpPtr(&r)));
}

TEST(Mail, PlainMessageIsExact) {
  auto m = Composed(u"Hello", u"Line one\r\nLine two");
  // The body has no line break at its end, yet the closing dot must stand on a line of its own, so
  // the writer puts one in first. Plain ASCII text goes out as 7bit.
  EXPECT_EQ(Write(m.get(), u"bob@example.org", nullptr),
            u"MIME-Version: 1.0\r\nSubject: Hello\r\nTo: bob@example.org\r\nContent-Type: text/plain; "
            u"charset=ISO-8859-1; format=flowed\r\nContent-Transfer-Encoding: 7bit\r\n\r\nLine one\r\nLine "
            u"two\r\n.\r\n");
  // A message can be written more than once: the recipients belong to the write, not to the
  // message.
  std::u16string withCc = Write(m.get(), u"bob@example.org", u"Carol <carol@example.org>");
  EXPECT_NE(withCc.find(u"\r\nTo: bob@example.org\r\nCC: Carol <carol@example.org>\r\n"),
            std::u16string::npos);
}

// A line break in a subject, recipient or copy recipient would start a
// header of the sender's choosing: the write is refused and appends nothing.
TEST(Mail, LineBreaksInHeaderFieldsAreRefused) {
  struct Case {
    const char16_t *subject, *to, *cc;
  };
  // The first three rows try CR LF, a lone LF and a lone CR, each in a different field, since any
  // of them may end a header line for some reader. The last two are an empty recipient and an
  // address with a space in it.
  const Case cases[] = {
      {u"Hi\r\nBcc: eve@example.org", u"bob@example.org", nullptr},
      {u"Hi", u"bob@example.org\nBcc: eve@example.org", nullptr},
      {u"Hi", u"bob@example.org", u"carol@example.org\rX: y"},
      {u"Hi", u"", nullptr},
      {u"Hi", u"Bob <bob@exa mple.org>", nullptr},
  };
  for (const Case& c : cases) {
    auto m = Composed(c.subject, u"body");
    uint32_t answer = 0;
    EXPECT_EQ(Write(m.get(), c.to, c.cc, &answer), u"") << A(c.to);
    EXPECT_EQ(answer, kMailRefused) << A(c.to);
  }
  auto m = Composed(u"Hi", u"body");
  MRef<IArray> bytes(MakeArray(16));
  // Bad part names are refused when attaching, not when writing. The name ends up between quotes
  // in a header, so a quote would end it early, just as a line break would end the header.
  EXPECT_EQ(Attach(m.get(), bytes.get(), u"a\r\nb.bin"), 0u);
  EXPECT_EQ(Attach(m.get(), bytes.get(), u"q\"uote.bin"), 0u);
}

TEST(Mail, AttachmentsParsedByPython) {
  // With the time standing still, two boundaries can differ only if the writer steps past the last
  // one it used.
  CEMail::SetClockForTests(FixedClock);
  // The Greek letters and the euro sign lie outside ISO-8859-1, so neither the subject nor the
  // body can go out in the plain form of the first test.
  auto m = Composed(u"Grüße – Ωμέγα report", u"Body with ünïcödé and € sign\r\n.leading dot");
  Bytes payload = RandomBytes(1000, 3);
  MRef<IArray> bytes(MakeArray(256));
  bytes->ArAppend(payload.data(), static_cast<uint32_t>(payload.size()));
  MRef<IStr> note(MakeStr(u"A note"));
  MRef<IImage> img(MakeImage(3, 2));
  EXPECT_EQ(Attach(m.get(), bytes.get(), u"d.bin"), 1u);
  EXPECT_EQ(Attach(m.get(), note.get(), u"note.txt"), 1u);
  EXPECT_EQ(Attach(m.get(), img.get(), u"pic.png"), 1u);
  // The image is the same as before; just the name's extension differs. The extension picks the
  // image format, and one that is unknown makes the attach fail.
  EXPECT_EQ(Attach(m.get(), img.get(), u"pic.unknown"), 0u);
  EXPECT_EQ(Attach(m.get(), bytes.get(), u"Dokument – ß.bin"), 1u);

  std::u16string text = Write(m.get(), u"Jörg Müller <joerg@example.org>", nullptr);
  std::u16string again = Write(m.get(), u"joerg@example.org", nullptr);
  // The real clock comes back before the first ASSERT, because a failing ASSERT returns at once
  // and would leave the fixed time to later tests.
  CEMail::SetClockForTests(nullptr);
  ASSERT_FALSE(text.empty());
  // Every unit is a byte: what the SMTP job narrows and sends.
  for (char16_t c : text) ASSERT_LT(c, 256);
  ASSERT_EQ(text.substr(text.size() - 5), u"\r\n.\r\n");
  // Two writes of one message use different boundaries.
  auto boundaryOf = [](const std::u16string& t) {
    size_t b = t.find(u"boundary=\"");
    // The 10 is the length of the searched text, quote included. For boundary="AB" at position 0
    // the closing quote is found at 12, and 12 - 10 - 0 leaves the 2 characters between.
    return t.substr(b + 10, t.find(u'"', b + 10) - b - 10);
  };
  EXPECT_NE(boundaryOf(text), boundaryOf(again));
  // Twelve dashes and the clock's ticks (or one more than the last boundary's).
  EXPECT_EQ(boundaryOf(text).substr(0, 13), u"------------1");

  // Asked for here and not at the top, so the checks above run even where Python is missing.
  WL_REQUIRE_TOOL("/usr/bin/python3");
  // Cutting three bytes removes the dot line but keeps the line break before it. The leading dot
  // in the body is still single at this point: the writer does not double dots, which is left to
  // MailDotStuff.
  const std::string script = R"(
import sys, email, hashlib
from email import policy
raw = sys.stdin.buffer.read()
assert raw.endswith(b'\r\n.\r\n')
msg = email.message_from_bytes(raw[:-3], policy=policy.default)
print('subject', msg['Subject'])
print('to', msg['To'])
for part in msg.walk():
    if part.is_multipart(): continue
    data = part.get_payload(decode=True)
    print('part', part.get_content_type(), part.get_content_disposition(), part.get_filename(),
          hashlib.md5(data).hexdigest(), len(data))
    if part.get_content_type() == 'text/plain' and part.get_filename() is None:
        print('body', part.get_content().rstrip('\r\n'))
)";
  std::string out, err;
  ASSERT_EQ(RunTool({"/usr/bin/python3", "-c", script}, Wire(text), &out, &err), 0) << err;
  auto md5 = [](const Bytes& b) {
    std::string s, o;
    s.assign(b.begin(), b.end());
    RunTool({"/usr/bin/python3", "-c",
             "import sys,hashlib;print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())"},
            s, &o);
    // Drops the line break that print adds after the 32 hex digits.
    return o.substr(0, 32);
  };
  EXPECT_NE(out.find("subject Grüße – Ωμέγα report\n"), std::string::npos) << out;
  EXPECT_NE(out.find("to Jörg Müller <joerg@example.org>\n"), std::string::npos) << out;
  EXPECT_NE(out.find("body Body with ünïcödé and € sign\r\n.leading dot\n"), std::string::npos) << out;
  // Byte arrays go out as attachments, while the string and the image below are marked inline.
  EXPECT_NE(out.find("part application/octet-stream attachment d.bin " + md5(payload) + " 1000\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("part text/plain inline note.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("part image/png inline pic.png"), std::string::npos) << out;
  EXPECT_NE(out.find("part application/octet-stream attachment Dokument – ß.bin " + md5(payload)),
            std::string::npos)
      << out;
}

// What we write reads back as the same parts.
TEST(Mail, WrittenMessageReadsBack) {
  auto m = Composed(u"Round trip", u"Hello");
  Bytes payload = RandomBytes(300, 9);
  MRef<IArray> bytes(MakeArray(256));
  bytes->ArAppend(payload.data(), static_cast<uint32_t>(payload.size()));
  MRef<IStr> note(MakeStr(u"Zeile mit € und ß"));
  Attach(m.get(), bytes.get(), u"d.bin");
  Attach(m.get(), note.get(), u"note.txt");
  std::string wire = Wire(Write(m.get(), u"bob@example.org", nullptr));
  // The bytes still end with the closing dot line; the part count below shows that it is not taken
  // for a part.
  MRef<CEMail> back(CEMail::MakeFetched(reinterpret_cast<const uint8_t*>(wire.data()), wire.size()));
  ASSERT_TRUE(back);
  // Three parts: the body, then the two attachments.
  EXPECT_EQ(AsU32(back->Msg(MSG_NetMailPartCount, 0)), 3u);
  MRef<IStr> subject(static_cast<IStr*>(back->Msg(MSG_NetMailSubject, 0)));
  EXPECT_EQ(A(subject.get()), "Round trip");
  // Part 0 is the body, so attachments count from 1 in the order they were added.
  MRef<IData> p1(static_cast<IData*>(back->Msg(MSG_NetMailPart, 1)));
  ASSERT_TRUE(p1);
  ASSERT_EQ(p1->DataType(), DATATYPE_ARRAY);
  IArray* got = p1->DataGetArray();
  EXPECT_EQ(
      Bytes(static_cast<uint8_t*>(got->ArData()), static_cast<uint8_t*>(got->ArData()) + got->ArByteCount()),
      payload);
  EXPECT_EQ(A(p1->DataGetName()), "d.bin");
  MRef<IData> p2(static_cast<IData*>(back->Msg(MSG_NetMailPart, 2)));
  ASSERT_TRUE(p2);
  ASSERT_EQ(p2->DataType(), DATATYPE_STRING);
  // Compares just the 17 characters that were attached, since a text part can come back with a
  // line break at its end, as "hello" does in the next test.
  EXPECT_EQ(std::u16string(p2->DataGetStr()->StrPtr()).substr(0, 17), u"Zeile mit € und ß");
  EXPECT_EQ(back->Msg(MSG_NetMailPart, 3), nullptr);
}

TEST(Mail, FetchedMessages) {
  // Expected results for one fetched text. An empty header, to or cc is not compared, while the
  // part count is checked in every row.
  struct Case {
    std::string text;
    std::string header, to, cc;
    uint32_t parts;
  };
  // Text before the first boundary ("pre") is no part, so two remain. The four base64 characters
  // of the second carry three bytes.
  const std::string multi =
      "Subject: S\r\nContent-Type: multipart/mixed; boundary=\"XB\"\r\n\r\npre\r\n--XB\r\nContent-Type: "
      "text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\nhello\r\n--XB\r\nContent-Type: "
      "application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: "
      "base64\r\n\r\nAAEC\r\n--XB--\r\n";
  const Case cases[] = {
      // No blank line: no header text, all body.
      {"Subject: x\r\nTo: y", "", "", "", 0},
      {multi, multi.substr(0, multi.find("\r\n\r\n") + 4), "", "", 2},
      // An unquoted boundary is not read.
      {"Content-Type: multipart/mixed; boundary=XB\r\n\r\n--XB\r\n--XB\r\n--XB--", "", "", "", 0},
      // The first "To:" may end a "Reply-To:" line.
      {"Reply-To: r@x\r\nTo: t@x\r\nCC: c@x\r\n\r\nbody", "", "r@x", "c@x", 0},
  };
  for (const Case& c : cases) {
    MRef<CEMail> m(CEMail::MakeFetched(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()));
    ASSERT_TRUE(m);
    EXPECT_EQ(AsU32(m->Msg(MSG_NetMailPartCount, 0)), c.parts) << c.text;
    MRef<IStr> to(static_cast<IStr*>(m->Msg(MSG_NetMailTo, 0))),
        cc(static_cast<IStr*>(m->Msg(MSG_NetMailCc, 0)));
    if (!c.to.empty()) {
      EXPECT_EQ(A(to.get()), c.to);
    }
    if (!c.cc.empty()) {
      EXPECT_EQ(A(cc.get()), c.cc);
    }
    if (!c.header.empty()) {
      EXPECT_EQ(A(static_cast<IStr*>(m->Msg(MSG_NetMailHeaders, 0))), c.header);
    }
  }
  // The loop passes over empty expectations, so the row without a blank line gets its own check:
  // no header, and the whole text as the body.
  const Case& first = cases[0];
  MRef<CEMail> m(CEMail::MakeFetched(reinterpret_cast<const uint8_t*>(first.text.data()), first.text.size()));
  EXPECT_EQ(A(static_cast<IStr*>(m->Msg(MSG_NetMailHeaders, 0))), "");
  MRef<IStr> body(static_cast<IStr*>(m->Msg(MSG_NetMailBody, 0)));
  EXPECT_EQ(A(body.get()), first.text);

  MRef<CEMail> mm(CEMail::MakeFetched(reinterpret_cast<const uint8_t*>(multi.data()), multi.size()));
  MRef<IData> p0(static_cast<IData*>(mm->Msg(MSG_NetMailPart, 0)));
  ASSERT_TRUE(p0);
  // The line break in front of the next boundary stays with the text.
  EXPECT_EQ(A(p0->DataGetStr()), "hello\r\n");
  MRef<IData> p1(static_cast<IData*>(mm->Msg(MSG_NetMailPart, 1)));
  ASSERT_TRUE(p1);
  EXPECT_EQ(p1->DataGetArray()->ArByteCount(), 3u);
  EXPECT_EQ(A(p1->DataGetName()), "a.bin");
  EXPECT_EQ(mm->Msg(MSG_NetMailPart, 2), nullptr);
}

}  // namespace

}  // namespace mail_test
