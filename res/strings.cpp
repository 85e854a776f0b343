// The string table. Texts are code page 850.
#include <string.h>
#include "os2.h"
#include "pmres.h"
#include "resids.h"
#include "resources.h"

#define S(id, text) {id, text, sizeof(text) - 1}

const STRINGRESOURCE appStrings[] = {
    S(1, "WinInitialize() failed!"),
    S(2, "WinCreateMsgQueue() failed!"),
    S(3, "Could Not Create Main Window"),
    S(4, "Could Not Create Config Window"),
    S(10, "No TCP/IP installed"),
    S(11, "Unable to find %s procedure in %s.Dll"),
    S(12, "Bad host lookup: rc = %d"),
    S(13, "socket() error: rc = %d"),
    S(14, "bind() error: rc = %d"),
    S(15, "connect() error: rc = %d"),
    S(16, "send() error: rc = %d"),
    S(17, "recv() error: rc = %d"),
    S(20, "DosCreateThread() error: rc = %lu"),
    S(30, "fopen() error: rc = %d"),
    S(31, "Not enough memory"),
    S(32, "DosQueryCtryInfo() error: rc = %lu"),
    S(33, "Could not load string from resource"),
    S(34, "Don't allocate memory for a container record: rc=%d"),
    S(35, "Settings not saved to %s: rc = %lu"),
    S(40, "Bad reply: header longer than %d bytes"),
    S(41, "Bad reply: malformed or contradictory Content-Length"),
    S(42, "Bad reply: malformed chunked body"),
    S(43, "Reply cut short: the connection closed after %d bytes of the body"),
    S(44, "The page held no forecast days"),
    S(45, "Bad port in URL %s: a port is a number from 1 to 65535"),
    S(46, "Not an http or https URL: %s"),
    S(47, "No host in URL %s"),
    S(60, "Sun Mon Tue Wed Thu Fri Sat"),
    S(61, "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"),
    S(62, "%s, %s %d, %02d:%02d"),
    S(63, "Forecast of %s"),
    S(64, "The forecast is out of date"),
    S(80, "GET %s HTTP/1.0\r\nUser-Agent: Wget/1.5.3\r\n%sConnection: Keep-Alive\r\nHost: "
          "%s:%d\r\nAccept: */*\r\n\r\n"),
    S(81, "Connecting..."),
    S(82, "Loading..."),
    S(83, "Parsing..."),
    S(90, "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm"),
    S(91, "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html"),
    S(92, "http://weather.rambler.ru/db/weather/index.html?id=248"),
    S(100, "<!--BEGIN DAY %hd-->"),
    S(101, "<!--BEGIN DAY %hd FORECAST-->"),
    S(102, "<!--BEGIN DAY %hd FORECAST ICON-->"),
    S(103, "<!--BEGIN DAY %hd HIGH F-->"),
    S(104, "<!--BEGIN DAY %hd LOW F-->"),
    S(105, "f.gif"),
    S(110, "<!---========================= Forecast ====================================--->"),
    S(111, "<!---========================= /Forecast ===================================--->"),
    S(112, "<span class=\"FSnBSmDk12\">"),
    S(113, "<IMG ALT=\""),
    S(114, "<!---========================= /Highs ==================================--->"),
    S(115, "<!---========================= Highs ===================================--->"),
    S(116, "<span class=\"redtemps\">"),
    S(117, "<!---========================= /Lows ===================================--->"),
    S(118, "<!---========================= Lows ====================================--->"),
    S(119, "<span class=\"greytemps\">"),
    S(120, "<td bgcolor=\"#eeeeee\">&nbsp;</td>"),
    S(121, "</b><br>"),
    S(122, "align=center>"),
    S(123, "alt=\""),
};

const ULONG appStringCount = sizeof(appStrings) / sizeof(appStrings[0]);
