// The reply reader on its own: one table of replies, each fed whole, byte by byte and in
// odd pieces, which must all give the same saved page and the same end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/reply.h"

namespace {

// Runs HTTP replies through a ReplyReader and checks what it keeps, how it ends and what it
// records. A ReplyCase pairs the bytes sent with the expected saved bytes and results, and Feed
// drives the reader in the order it needs: ReplyBegin, then ReplyTake for each piece while the
// result is REPLY_MORE, then ReplyAtClose. The Outcome it returns still holds the reader, so tests
// can also check the status, media type, framing and body start. The last test calls the reader
// directly to see single calls, and one test covers CopyPeerText, which needs no reader.
struct ReplyCase {
  const char *name;
  std::string reply;     // the bytes the server sends
  std::string saved;     // what goes into the file
  int result;            // after the last byte (REPLY_MORE: the reply is still open)
  int atClose;           // what a close after that means
  int status;
};

// Ends after a field and without the empty line, so each case adds its own fields and closes the
// header itself. It is 31 bytes long: 17 for the status line and 14 for the field.
const std::string kHead = "HTTP/1.1 200 OK\r\nServer: test\r\n";

// Header fields of exactly `bytes` bytes.
std::string Fields(size_t bytes) {
  // Each filler line is 38 bytes and is added while more than 60 are still wanted, so 23 to 60
  // bytes remain for the last field whenever the loop has run. `bytes` must be at least 9, or the
  // unsigned subtraction below wraps around.
  std::string s;
  while (bytes - s.size() > 60) s += "X-Filler: abcdefghijklmnopqrstuvwxyz\r\n";
  // The 9 bytes taken off are "X-Pad: " (7) and the line end (2). For 100 bytes, two fillers make
  // 76, and the remaining 24 are 7 + 15 times 'y' + 2.
  return s + "X-Pad: " + std::string(bytes - s.size() - 9, 'y') + "\r\n";
}

// The table is built anew on each call because many entries are put together from kHead and
// computed lengths.
std::vector<ReplyCase> Cases() {
  const std::string cl5 = kHead + "Content-Length: 5\r\n\r\n";
  const std::string chunkedHead = kHead + "Transfer-Encoding: chunked\r\n\r\n";
  // Status line and fields that together are exactly `bytes` long, the empty line included.
  auto headerOf = [](size_t bytes) {
    // The status line counts towards the length, and so do the 2 bytes of the empty line. Fields
    // therefore gets the total less 17 less 2.
    std::string start = "HTTP/1.0 200 OK\r\n";
    return start + Fields(bytes - start.size() - 2) + "\r\n";
  };
  // A refused length ends the saved text after the field line that showed the fault: for lengths 2
  // and 3, both lines are saved but not the empty line. A chunked body is saved as data alone,
  // without size lines or trailer. The endless status line is cut at one byte over the limit, 13
  // of them being "HTTP/1.0 200 ", and its status stays 0 because the line was never complete.
  // Where `result` is REPLY_MORE, `atClose` tells a body that may end at the close from one cut
  // short.
  return {
      // Content-Length
      {"length", cl5 + "hello", cl5 + "hello", REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"bytes after the length are not the page's", cl5 + "helloHTTP/1.1 200 OK\r\n",
       cl5 + "hello", REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"length not reached", cl5 + "hel", cl5 + "hel", REPLY_MORE, REPLY_CUT_SHORT, 200},
      {"length zero", kHead + "Content-Length: 0\r\n\r\nextra", kHead + "Content-Length: 0\r\n\r\n",
       REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"any case, blanks around the value, bare LF",
       "HTTP/1.0 200 OK\ncOnTeNt-LeNgTh: \t 3 \t\n\nabcdef", "HTTP/1.0 200 OK\ncOnTeNt-LeNgTh: \t 3 \t\n\nabc",
       REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"the same length twice", kHead + "Content-Length: 2\r\nContent-Length: 2, 2\r\n\r\nabc",
       kHead + "Content-Length: 2\r\nContent-Length: 2, 2\r\n\r\nab", REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"two lengths", kHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
       kHead + "Content-Length: 2\r\nContent-Length: 3\r\n", REPLY_BAD_LENGTH, REPLY_BAD_LENGTH,
       200},
      {"two lengths in one field", kHead + "Content-Length: 2, 3\r\n\r\n",
       kHead + "Content-Length: 2, 3\r\n",
       REPLY_BAD_LENGTH, REPLY_BAD_LENGTH, 200},
      {"a letter in the length", kHead + "Content-Length: 12a\r\n\r\n",
       kHead + "Content-Length: 12a\r\n", REPLY_BAD_LENGTH,
       REPLY_BAD_LENGTH, 200},
      {"an empty length", kHead + "Content-Length:\r\n\r\n", kHead + "Content-Length:\r\n", REPLY_BAD_LENGTH,
       REPLY_BAD_LENGTH, 200},
      {"a signed length", kHead + "Content-Length: -1\r\n\r\n", kHead + "Content-Length: -1\r\n", REPLY_BAD_LENGTH,
       REPLY_BAD_LENGTH, 200},
      {"a length beyond any page", kHead + "Content-Length: 99999999999999999999999\r\n\r\n",
       kHead + "Content-Length: 99999999999999999999999\r\n", REPLY_BAD_LENGTH,
       REPLY_BAD_LENGTH, 200},
      {"a length line longer than the field buffer",
       kHead + "Content-Length: " + std::string(2000, '0') + "5\r\n\r\nhello",
       kHead + "Content-Length: " + std::string(2000, '0') + "5\r\n",
       REPLY_BAD_LENGTH, REPLY_BAD_LENGTH, 200},
      {"no length: to the close", kHead + "\r\nabc", kHead + "\r\nabc", REPLY_MORE,
       REPLY_COMPLETE, 200},
      {"a field that only ends in content-length", kHead + "X-Content-Length: 1\r\n\r\nabc",
       kHead + "X-Content-Length: 1\r\n\r\nabc", REPLY_MORE, REPLY_COMPLETE, 200},
      {"an interim reply, then the reply",
       "HTTP/1.1 100 Continue\r\nContent-Length: 99\r\n\r\n" + cl5 + "hello!",
       "HTTP/1.1 100 Continue\r\nContent-Length: 99\r\n\r\n" + cl5 + "hello", REPLY_COMPLETE,
       REPLY_COMPLETE, 200},
      {"no body for 304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 50\r\n\r\n",
       "HTTP/1.1 304 Not Modified\r\nContent-Length: 50\r\n\r\n", REPLY_COMPLETE, REPLY_COMPLETE, 304},

      // chunked bodies
      {"chunked", chunkedHead + "5\r\nhello\r\n6;name=value\r\n world\r\n0\r\n\r\nleft over",
       chunkedHead + "hello world", REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"chunked, capital hex, bare LF, a trailer",
       chunkedHead + "00A\n0123456789\n0 ;x\nX-Check: 1\n\n", chunkedHead + "0123456789",
       REPLY_COMPLETE, REPLY_COMPLETE, 200},
      {"chunked wins over a length",
       kHead + "Content-Length: 2\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       kHead + "Content-Length: 2\r\nTransfer-Encoding: gzip, Chunked\r\n\r\nabc", REPLY_COMPLETE,
       REPLY_COMPLETE, 200},
      {"chunked not the last coding: to the close",
       kHead + "Transfer-Encoding: chunked, gzip\r\n\r\n3\r\nabc",
       kHead + "Transfer-Encoding: chunked, gzip\r\n\r\n3\r\nabc", REPLY_MORE, REPLY_COMPLETE, 200},
      {"closed inside a chunk", chunkedHead + "5\r\nhel", chunkedHead + "hel", REPLY_MORE,
       REPLY_CUT_SHORT, 200},
      {"closed before the last chunk", chunkedHead + "5\r\nhello\r\n", chunkedHead + "hello",
       REPLY_MORE, REPLY_CUT_SHORT, 200},
      {"a size that is no number", chunkedHead + "zz\r\nhello", chunkedHead, REPLY_BAD_CHUNK,
       REPLY_BAD_CHUNK, 200},
      {"data longer than its size", chunkedHead + "2\r\nabc\r\n", chunkedHead + "ab",
       REPLY_BAD_CHUNK, REPLY_BAD_CHUNK, 200},
      {"a size beyond any page", chunkedHead + "fffffffffffffffffff\r\n", chunkedHead,
       REPLY_BAD_CHUNK, REPLY_BAD_CHUNK, 200},
      {"a size line that never ends", chunkedHead + "1" + std::string(5000, ' '), chunkedHead,
       REPLY_BAD_CHUNK, REPLY_BAD_CHUNK, 200},

      // the header itself
      {"a header of exactly the limit", headerOf(REPLY_HEADER_LIMIT) + "body",
       headerOf(REPLY_HEADER_LIMIT) + "body", REPLY_MORE, REPLY_COMPLETE, 200},
      {"a header one byte over the limit", headerOf(REPLY_HEADER_LIMIT + 1) + "body",
       headerOf(REPLY_HEADER_LIMIT + 1), REPLY_HEADER_TOO_LONG,
       REPLY_HEADER_TOO_LONG, 200},
      {"a status line that never ends", "HTTP/1.0 200 " + std::string(70000, 'x'),
       "HTTP/1.0 200 " + std::string(REPLY_HEADER_LIMIT + 1 - 13, 'x'), REPLY_HEADER_TOO_LONG,
       REPLY_HEADER_TOO_LONG, 0},
      {"closed inside the header", kHead + "Content-", kHead + "Content-", REPLY_MORE,
       REPLY_CUT_SHORT, 200},
      {"closed inside HTTP/", "HTT", "HTT", REPLY_MORE, REPLY_CUT_SHORT, 0},
      {"nothing at all", "", "", REPLY_MORE, REPLY_COMPLETE, 0},
      {"no header: the whole reply is the page", "<html>\r\nContent-Length: 1\r\n\r\n</html>",
       "<html>\r\nContent-Length: 1\r\n\r\n</html>", REPLY_MORE, REPLY_COMPLETE, 0},
      {"HTTP/ is where a header begins", "HTTPS/1.0 200 OK\r\n\r\n", "HTTPS/1.0 200 OK\r\n\r\n",
       REPLY_MORE, REPLY_COMPLETE, 0},
  };
}

struct Outcome {
  std::string saved;
  // Feed's loop runs while this is REPLY_MORE, so it must start that way. An empty reply never
  // enters the loop and keeps this value.
  int result = REPLY_MORE;
  int atClose = REPLY_MORE;
  ReplyReader reader;
};

// Feeds the reply in pieces of the sizes given, over and over, until it has ended.
Outcome Feed(const std::string &reply, const std::vector<size_t> &pieces) {
  // `pieces` must not be empty and must hold a size above zero, or the modulo or the loop below
  // fails.
  Outcome o;
  ReplyBegin(&o.reader);
  size_t at = 0;
  // Stops at the first result other than REPLY_MORE. With one-byte pieces, bytes after the end of
  // the page are never fed; with one big piece, the reader gets them in the same call and must
  // leave them out itself.
  for (size_t i = 0; at < reply.size() && o.result == REPLY_MORE; ++i) {
    size_t n = std::min(pieces[i % pieces.size()], reply.size() - at);
    // A fresh copy for each call, since the reader may rewrite the buffer. For a chunked reply fed
    // whole, the bytes to save are not the first bytes that came in, yet they are taken from the
    // front of this buffer afterwards.
    std::vector<char> buf(reply.begin() + (long)at, reply.begin() + (long)(at + n));
    // Larger than most pieces, so a call that leaves `keep` unset fails the check below for them.
    size_t keep = 12345;
    o.result = ReplyTake(&o.reader, buf.data(), n, &keep);
    EXPECT_LE(keep, n);
    o.saved.append(buf.data(), keep);
    // Moves on by what was fed, not by what was kept: size lines of chunks are consumed without
    // being saved.
    at += n;
  }
  // Asked even after the reply has ended, because a finished or failed reply must give the same
  // answer at the close.
  o.atClose = ReplyAtClose(&o.reader);
  return o;
}

TEST(ReplyReader, EachCaseInAnyPieces) {
  // The sizes of a row repeat in a circle: {2, 3} feeds 2, 3, 2, 3 and so on. The first row is
  // larger than any reply in the table and so feeds each one whole. The uneven rows make piece
  // borders fall inside line ends, field names and chunk sizes.
  const std::vector<std::vector<size_t>> splits = {
      {1 << 30}, {1}, {2, 3}, {7, 1, 13}, {2048}, {3, 5, 1, 1, 4096, 2},
  };
  for (const ReplyCase &c : Cases()) {
    for (const auto &split : splits) {
      SCOPED_TRACE(std::string(c.name) + ", first piece " + std::to_string(split[0]));
      Outcome o = Feed(c.reply, split);
      EXPECT_EQ(o.saved, c.saved);
      EXPECT_EQ(o.result, c.result);
      EXPECT_EQ(o.atClose, c.atClose);
      EXPECT_EQ(o.reader.status, c.status);
    }
  }
}

TEST(ReplyReader, KeepsTheStatusLineForTheLog) {
  // The status must be three digits, so 2000 gives 0, and success covers 200 and 299 but not 301.
  // The kept line has at most 255 characters, and a reply without a header leaves it empty.
  struct {
    std::string reply;
    std::string statusLine;
    int status;
    int success;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\n\r\n", "HTTP/1.1 404 Not Found", 404, 0},
      {"HTTP/1.0 200 OK\n\n", "HTTP/1.0 200 OK", 200, 1},
      {"HTTP/1.1 299\r\n\r\n", "HTTP/1.1 299", 299, 1},
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: /x\r\n\r\n", "HTTP/1.1 301 Moved Permanently",
       301, 0},
      // control bytes never reach the log as they are
      {std::string("HTTP/1.1 500 Bad\x1b[2J\x7f\r\n\r\n"), "HTTP/1.1 500 Bad?[2J?", 500, 0},
      {"HTTP/1.1 2000 Odd\r\n\r\n", "HTTP/1.1 2000 Odd", 0, 0},
      {"HTTP/1.1 " + std::string(400, 'x') + "\r\n\r\n",
       ("HTTP/1.1 " + std::string(400, 'x')).substr(0, 255), 0, 0},
      {"<html>\r\n\r\n", "", 0, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.reply);
    // Three bytes at a time spreads each status line over several calls, so the reader has to
    // carry it from one call to the next.
    Outcome o = Feed(c.reply, {3});
    EXPECT_EQ(std::string(o.reader.statusLine), c.statusLine);
    EXPECT_EQ(o.reader.status, c.status);
    EXPECT_EQ(ReplyStatusIsSuccess(&o.reader), c.success);
  }
}

// The same rule for any text a peer chose, such as a certificate's names: every control byte
// becomes '?', letters from 0x80 up stay, and the text ends at its NUL or its buffer.
TEST(PeerText, ControlBytesBecomeQuestionMarks) {
  // `size` is the room in the target with its NUL: "abcdef" into 4 gives "abc". The text with a
  // NUL inside is built with its length of 9, as it would otherwise end at "cut" before the call.
  struct {
    std::string text;
    size_t size;
    std::string safe;
  } cases[] = {
      {"Evil\nGET http://fake/\x1b[31m\x07", 64, "Evil?GET http://fake/?[31m?"},
      {"a\rb\tc\x7f\x01", 64, "a?b?c??"},
      {"Z\xfcrich", 64, "Z\xfcrich"},
      {std::string("cut\0after", 9), 64, "cut"},
      {"abcdef", 4, "abc"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    char out[64];
    // Filled with 'x' so that a missing NUL shows up as extra letters in the comparison.
    memset(out, 'x', sizeof(out));
    CopyPeerText(out, c.size, c.text.data(), c.text.size());
    EXPECT_EQ(std::string(out), c.safe);
  }
}

// What the header said stays for the steps after the reader, the same in any pieces: the
// final reply's media type and framing, and where its body starts in the saved page.
TEST(ReplyReader, RecordsWhatTheHeaderSays) {
  // Carries a media type of its own, which must not be left over once the final reply's header
  // begins.
  const std::string interim = "HTTP/1.1 100 Continue\r\nContent-Type: text/html\r\n\r\n";
  struct {
    const char *name;
    std::string reply;
    std::string mediaType;
    int framing;
    size_t bodyStart;
  } cases[] = {
      {"length", kHead + "Content-Type: Application/JSON; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}",
       "application/json", REPLY_BY_LENGTH, kHead.size() + 68},
      {"after an interim reply", interim + kHead + "Content-Type:application/json\r\n\r\n{}",
       "application/json", REPLY_TO_CLOSE, interim.size() + kHead.size() + 33},
      {"an interim reply's type is not the reply's", interim + kHead + "\r\n{}", "",
       REPLY_TO_CLOSE, interim.size() + kHead.size() + 2},
      {"chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", "",
       REPLY_CHUNKED, kHead.size() + 30},
      {"no body", "HTTP/1.1 204 No Content\r\n\r\n", "", REPLY_NO_BODY, 27},
      {"a type too long for any", kHead + "Content-Type: " + std::string(200, 'a') + "/json\r\n\r\n",
       "", REPLY_TO_CLOSE, kHead.size() + 223},
      {"no header", "{}", "", REPLY_NO_HEADER, 0},
      {"a header cut short", kHead, "", REPLY_FRAMING_UNKNOWN, kHead.size()},
  };
  for (auto &c : cases) {
    for (size_t piece : {(size_t)1, (size_t)5, (size_t)4096}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      Outcome o = Feed(c.reply, {piece});
      EXPECT_EQ(std::string(o.reader.mediaType), c.mediaType);
      EXPECT_EQ(o.reader.framing, c.framing);
      EXPECT_EQ(o.reader.bodyStart, c.bodyStart);
    }
    // A saved page read again gives the same: its header is what the reader kept.
    SCOPED_TRACE(std::string(c.name) + ", saved");
    // One feed is enough here, as the table test shows that the saved bytes don't depend on the
    // pieces.
    std::string saved = Feed(c.reply, {4096}).saved;
    FILE *page = tmpfile();
    ASSERT_NE(page, nullptr);
    fwrite(saved.data(), 1, saved.size(), page);
    rewind(page);
    // Not prepared with ReplyBegin: the call below has to set up the reader itself.
    ReplyReader again;
    ReplyReadSavedHeader(page, &again);
    // The file must be back at its start, so that whoever reads the page next gets it from the
    // first byte.
    EXPECT_EQ(ftell(page), 0);
    EXPECT_EQ(std::string(again.mediaType), c.mediaType);
    // A chunked reply still reports REPLY_CHUNKED although its saved body no longer has chunk
    // sizes. The framing tells how the reply came, not how the file is laid out.
    EXPECT_EQ(again.framing, c.framing);
    EXPECT_EQ(again.bodyStart, c.bodyStart);
    fclose(page);
  }
}

// A big body goes through in whole pieces, not byte by byte, and a failure stays.
TEST(ReplyReader, BodyPiecesPassWholeAndFailuresStay) {
  ReplyReader r;
  ReplyBegin(&r);
  std::string head = kHead + "Content-Length: 100000\r\n\r\n";
  std::vector<char> buf(head.begin(), head.end());
  size_t keep;
  EXPECT_EQ(ReplyTake(&r, buf.data(), buf.size(), &keep), REPLY_MORE);
  EXPECT_EQ(keep, head.size());
  // One byte less than the announced 100000, so the reply must stay open while the whole piece is
  // kept in a single call.
  std::vector<char> body(99999, 'b');
  EXPECT_EQ(ReplyTake(&r, body.data(), body.size(), &keep), REPLY_MORE);
  EXPECT_EQ(keep, body.size());
  char last[] = "bc";
  // Of "bc" just the 'b' belongs to the body, as the 100000th byte; the 'c' is beyond the length
  // and is not kept.
  EXPECT_EQ(ReplyTake(&r, last, 2, &keep), REPLY_COMPLETE);
  EXPECT_EQ(keep, 1u);
  // A finished reader keeps its result and takes nothing more.
  EXPECT_EQ(ReplyTake(&r, last, 2, &keep), REPLY_COMPLETE);
  EXPECT_EQ(keep, 0u);

  // Starts the same reader over, which must clear the finished state left by the first reply.
  ReplyBegin(&r);
  std::string bad = kHead + "Content-Length: x\r\n\r\nabc";
  buf.assign(bad.begin(), bad.end());
  EXPECT_EQ(ReplyTake(&r, buf.data(), buf.size(), &keep), REPLY_BAD_LENGTH);
  // The second call gets a buffer that starts like a new reply, but the failure stands and nothing
  // is kept.
  EXPECT_EQ(ReplyTake(&r, buf.data(), buf.size(), &keep), REPLY_BAD_LENGTH);
  EXPECT_EQ(keep, 0u);
  // The close must not turn the earlier failure into REPLY_CUT_SHORT.
  EXPECT_EQ(ReplyAtClose(&r), REPLY_BAD_LENGTH);
}

} // namespace
