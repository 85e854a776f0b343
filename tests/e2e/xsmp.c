/* A session manager for the black-box tests, as small as the session protocol (XSMP) allows:
 * it listens on a local ICE socket, writes the address that SESSION_MANAGER must name into a
 * file, accepts the clients that register, and asks them to save when it is told to on its
 * standard input, one command a line:
 *   save KIND       a save while the session goes on (a checkpoint: SaveYourself, no shutdown)
 *   shutdown KIND   the save before a logout (SaveYourself with shutdown)
 *   die             the end of the session (Die): each client is to end
 * where KIND is the save type: local (the state to be restarted with), global (the data
 * committed for good) or both.
 * A client that registers anew is asked for the first save the protocol prescribes. Requests
 * that need interaction are not made: the interaction style is always None and the save never
 * fast. Each client's answer is reported on standard output as one line:
 *   registered         a client registered
 *   done 1|0           SaveYourselfDone, with its success flag
 *   closed             the client closed its connection
 * Usage: xsmp ADDRESS_FILE */
#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_CLIENTS 8

static SmsConn clients[MAX_CLIENTS];
static IceConn connections[MAX_CLIENTS];
static int clientCount;

static void Report(const char *line) {
  printf("%s\n", line);
  fflush(stdout);
}

static void Forget(SmsConn conn) {
  for (int i = 0; i < clientCount; ++i) {
    if (clients[i] != conn) continue;
    clients[i] = clients[clientCount - 1];
    connections[i] = connections[clientCount - 1];
    --clientCount;
    return;
  }
}

static Status OnRegister(SmsConn conn, SmPointer data, char *previousId) {
  (void)data;
  free(previousId);
  char *id = SmsGenerateClientID(conn);
  if (!id) return 0;
  SmsRegisterClientReply(conn, id);
  free(id);
  Report("registered");
  /* A client new to the session is asked to save at once, as the protocol has it. */
  SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
  return 1;
}

static void OnInteractRequest(SmsConn conn, SmPointer data, int dialogType) {
  (void)data, (void)dialogType;
  /* Interaction is never offered, so a request for it is answered at once. */
  SmsInteract(conn);
}

static void OnInteractDone(SmsConn conn, SmPointer data, Bool cancel) { (void)conn, (void)data, (void)cancel; }

static void OnSaveRequest(SmsConn conn, SmPointer data, int saveType, Bool shutdown,
                          int interactStyle, Bool fast, Bool global) {
  (void)data, (void)global;
  SmsSaveYourself(conn, saveType, shutdown, interactStyle, fast);
}

static void OnPhase2Request(SmsConn conn, SmPointer data) {
  (void)data;
  SmsSaveYourselfPhase2(conn);
}

static void OnSaveDone(SmsConn conn, SmPointer data, Bool success) {
  (void)conn, (void)data;
  Report(success ? "done 1" : "done 0");
}

static void OnClose(SmsConn conn, SmPointer data, int count, char **reasons) {
  (void)data;
  SmFreeReasons(count, reasons);
  IceConn ice = SmsGetIceConnection(conn);
  Forget(conn);
  SmsCleanUp(conn);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  Report("closed");
}

static void OnSetProperties(SmsConn conn, SmPointer data, int count, SmProp **props) {
  (void)conn, (void)data;
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  free(props);
}

static void OnDeleteProperties(SmsConn conn, SmPointer data, int count, char **names) {
  (void)conn, (void)data;
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}

static void OnGetProperties(SmsConn conn, SmPointer data) {
  (void)data;
  SmsReturnProperties(conn, 0, NULL);
}

static Status OnNewClient(SmsConn conn, SmPointer data, unsigned long *mask,
                          SmsCallbacks *callbacks, char **failureReason) {
  (void)data;
  if (clientCount == MAX_CLIENTS) {
    *failureReason = strdup("too many clients");
    return 0;
  }
  clients[clientCount] = conn;
  connections[clientCount] = SmsGetIceConnection(conn);
  ++clientCount;
  memset(callbacks, 0, sizeof(*callbacks));
  callbacks->register_client.callback = OnRegister;
  callbacks->interact_request.callback = OnInteractRequest;
  callbacks->interact_done.callback = OnInteractDone;
  callbacks->save_yourself_request.callback = OnSaveRequest;
  callbacks->save_yourself_phase2_request.callback = OnPhase2Request;
  callbacks->save_yourself_done.callback = OnSaveDone;
  callbacks->close_connection.callback = OnClose;
  callbacks->set_properties.callback = OnSetProperties;
  callbacks->delete_properties.callback = OnDeleteProperties;
  callbacks->get_properties.callback = OnGetProperties;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

/* Only the local transport is offered, so only this machine's processes connect; no
 * authentication is asked of them. */
static Bool AcceptHost(char *hostName) {
  (void)hostName; /* the library's own, freed by it */
  return True;
}

static void Command(const char *line) {
  char what[16], kind[16];
  int shutdown, type;
  int words = sscanf(line, "%15s %15s", what, kind);
  if (words == 1 && strcmp(what, "die") == 0) {
    for (int i = 0; i < clientCount; ++i) SmsDie(clients[i]);
    if (clientCount == 0) Report("no client");
    return;
  }
  if (words != 2 ||
      ((shutdown = strcmp(what, "shutdown") == 0) == 0 && strcmp(what, "save") != 0) ||
      (type = strcmp(kind, "local") == 0    ? SmSaveLocal
              : strcmp(kind, "global") == 0 ? SmSaveGlobal
              : strcmp(kind, "both") == 0   ? SmSaveBoth
                                            : -1) < 0) {
    fprintf(stderr, "xsmp: unknown command \"%s\"\n", line);
    return;
  }
  for (int i = 0; i < clientCount; ++i)
    SmsSaveYourself(clients[i], type, shutdown ? True : False, SmInteractStyleNone, False);
  if (clientCount == 0) Report("no client");
}

/* The library's own handler ends the process when a client's connection breaks; here the
 * broken connection is closed and the manager goes on with the others. */
static void OnIOError(IceConn ice) { (void)ice; }

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: xsmp ADDRESS_FILE\n");
    return 2;
  }
  IceSetIOErrorHandler(OnIOError);
  char error[256];
  if (!SmsInitialize("tarsel-test-sm", "1.0", OnNewClient, NULL, AcceptHost, sizeof(error), error)) {
    fprintf(stderr, "xsmp: %s\n", error);
    return 1;
  }
  int listenCount = 0;
  IceListenObj *listeners = NULL;
  if (!IceListenForConnections(&listenCount, &listeners, sizeof(error), error)) {
    fprintf(stderr, "xsmp: %s\n", error);
    return 1;
  }
  /* Only the local transport is named to the clients. */
  IceListenObj local[8];
  int localCount = 0;
  for (int i = 0; i < listenCount; ++i) {
    IceSetHostBasedAuthProc(listeners[i], AcceptHost);
    char *where = IceGetListenConnectionString(listeners[i]);
    if (where && (strncmp(where, "local/", 6) == 0 || strncmp(where, "unix/", 5) == 0) && localCount < 8)
      local[localCount++] = listeners[i];
    free(where);
  }
  if (localCount == 0) {
    fprintf(stderr, "xsmp: no local transport to listen on\n");
    return 1;
  }
  char *address = IceComposeNetworkIdList(localCount, local);
  char tmp[4096];
  snprintf(tmp, sizeof(tmp), "%s.new", argv[1]);
  FILE *f = fopen(tmp, "w");
  if (!f || fprintf(f, "%s\n", address) < 0 || fclose(f) != 0 || rename(tmp, argv[1]) != 0) {
    fprintf(stderr, "xsmp: cannot write %s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  free(address);

  char line[256];
  size_t lineLength = 0;
  for (;;) {
    struct pollfd fds[1 + 8 + MAX_CLIENTS];
    int n = 0;
    fds[n++] = (struct pollfd){.fd = 0, .events = POLLIN};
    for (int i = 0; i < localCount; ++i)
      fds[n++] = (struct pollfd){.fd = IceGetListenConnectionNumber(local[i]), .events = POLLIN};
    IceConn polled[MAX_CLIENTS];
    int polledCount = clientCount;
    for (int i = 0; i < clientCount; ++i) {
      polled[i] = connections[i];
      fds[n++] = (struct pollfd){.fd = IceConnectionNumber(connections[i]), .events = POLLIN};
    }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents) {
      char c;
      ssize_t got = read(0, &c, 1);
      if (got <= 0) return 0; /* the test is done with us */
      if (c == '\n') {
        line[lineLength] = 0;
        Command(line);
        lineLength = 0;
      } else if (lineLength + 1 < sizeof(line)) {
        line[lineLength++] = c;
      }
    }
    for (int i = 0; i < localCount; ++i) {
      if (!fds[1 + i].revents) continue;
      IceAcceptStatus accepted;
      IceConn ice = IceAcceptConnection(local[i], &accepted);
      if (!ice || accepted != IceAcceptSuccess) continue;
      /* The connection setup runs until the client is accepted or gives up. */
      IceConnectStatus status;
      while ((status = IceConnectionStatus(ice)) == IceConnectPending)
        if (IceProcessMessages(ice, NULL, NULL) == IceProcessMessagesIOError) break;
      if (status != IceConnectAccepted) IceCloseConnection(ice);
      /* The client's protocol setup, which creates its SmsConn, follows on the connection;
         until then it is watched here alone. */
      while (status == IceConnectAccepted && clientCount < MAX_CLIENTS) {
        int known = 0;
        for (int k = 0; k < clientCount; ++k) known |= connections[k] == ice;
        if (known) break;
        if (IceProcessMessages(ice, NULL, NULL) != IceProcessMessagesSuccess) {
          IceCloseConnection(ice);
          break;
        }
      }
    }
    for (int i = 0; i < polledCount; ++i) {
      if (!fds[1 + localCount + i].revents) continue;
      int still = 0;
      for (int k = 0; k < clientCount; ++k) still |= connections[k] == polled[i];
      if (!still) continue;
      if (IceProcessMessages(polled[i], NULL, NULL) == IceProcessMessagesIOError) {
        for (int k = 0; k < clientCount; ++k)
          if (connections[k] == polled[i]) {
            SmsConn conn = clients[k];
            Forget(conn);
            SmsCleanUp(conn);
            break;
          }
        IceSetShutdownNegotiation(polled[i], False);
        IceCloseConnection(polled[i]);
        Report("closed");
      }
    }
  }
}
