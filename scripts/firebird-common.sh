# Routines for Debian's Firebird 3 server, read by firebird-server and setup-server (not run on
# its own): starting and stopping it without systemd, and the SYSDBA password that the program
# uses. Every routine talks to the server on this machine's port 3050.

FB_PASSWORD=tarnquill
FB_RUNDIR=/run/firebird3.0
FB_ETC=/etc/firebird/3.0

# True when something accepts a connection on port 3050 of the address (default 127.0.0.1).
fb_port_open() { (exec 3<>"/dev/tcp/${1:-127.0.0.1}/3050") 2>/dev/null; }

fb_wait_port() {
  for _ in $(seq 1 100); do
    fb_port_open && return 0
    sleep 0.1
  done
  echo "the Firebird server does not answer on 127.0.0.1:3050" >&2
  return 1
}

fb_password_is_ours() {
  gsec -user SYSDBA -password "$FB_PASSWORD" -database 127.0.0.1:security.db -display >/dev/null 2>&1
}

# Gives SYSDBA the program's password; the package keeps the one it chose in SYSDBA.password.
fb_set_password() {
  fb_password_is_ours && return 0
  local old
  old=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$FB_ETC/SYSDBA.password")
  gsec -user SYSDBA -password "$old" -database 127.0.0.1:security.db -modify SYSDBA -pw "$FB_PASSWORD"
  sed -i "s/^ISC_PASSWORD=.*/ISC_PASSWORD=\"$FB_PASSWORD\"/" "$FB_ETC/SYSDBA.password"
}

# Starts the guardian as the firebird user unless a server answers already.
fb_start() {
  fb_port_open && return 0
  mkdir -p "$FB_RUNDIR" /tmp/firebird
  chown firebird:firebird "$FB_RUNDIR" /tmp/firebird
  chmod 0770 /tmp/firebird
  su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile $FB_RUNDIR/fbguard.pid"
  fb_wait_port
}

# Stops the server whose process number the guardian wrote (fbguard.pid from fb_start,
# firebird.pid from Debian's init script): a server ended that way takes its guardian with it.
# Waits until both are gone, not only the port: a guardian that leaves late removes its pid
# file, which may already be the next server's. False when they are still there after five
# seconds.
fb_stop() {
  local pidfile server guard pids=()
  for pidfile in "$FB_RUNDIR/fbguard.pid" "$FB_RUNDIR/firebird.pid"; do
    [ -f "$pidfile" ] || continue
    server=$(cat "$pidfile")
    pids+=("$server")
    guard=$(awk '{print $4}' "/proc/$server/stat" 2>/dev/null || true)
    if [ -n "$guard" ] && [ "$(cat "/proc/$guard/comm" 2>/dev/null)" = fbguard ]; then
      pids+=("$guard")
    fi
    kill "$server" 2>/dev/null || true
  done
  for _ in $(seq 1 50); do
    if ! fb_port_open && ! kill -0 "${pids[@]}" 2>/dev/null; then
      rm -f "$FB_RUNDIR/fbguard.pid" "$FB_RUNDIR/firebird.pid"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
