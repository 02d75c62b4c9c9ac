# Routines for Debian's Firebird 3 server, read by firebird-server and setup-server (not run on
# its own): starting and stopping it without systemd, and SYSDBA's password: the program's
# built-in one, which the tests' server has, or a site's own, which setup-server keeps. Every
# routine talks to the server on this machine's port 3050.

FB_PASSWORD=tarnquill
FB_RUNDIR=/run/firebird3.0
FB_ETC=/etc/firebird/3.0
# The line of SYSDBA.password that tells a site's own password from a fresh package's.
FB_SITE_MARK="# setup-server: SYSDBA has this site's own password; firebird-server leaves it alone"

# The value of a key in a section of an INI file, both named without regard to case, trimmed.
ini_value() {
  awk -v section="$2" -v key="$3" '
    /^[[:space:]]*\[/ { s = $0; gsub(/^[[:space:]]*\[|\][[:space:]\r]*$/, "", s); s = toupper(s); next }
    s == toupper(section) && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); gsub(/^[[:space:]]+|[[:space:]]+$/, "", k)
      if (toupper(k) == toupper(key)) {
        v = substr($0, index($0, "=") + 1); gsub(/^[[:space:]]+|[[:space:]\r]+$/, "", v)
        print v; exit
      }
    }' "$1"
}

# Gives a key of a section of an INI file a value, as the program writes one: the key's line
# is replaced, or a new one ends its section (a new section ends the file); every other line
# stays. The file keeps its owner and mode.
ini_set() {
  local content
  content="$(VALUE="$4" awk -v section="$2" -v key="$3" '
    function add() { if (inside && !done) { print key "=" ENVIRON["VALUE"]; done = 1 } }
    /^[[:space:]]*\[/ {
      add(); s = $0; gsub(/^[[:space:]]*\[|\][[:space:]\r]*$/, "", s)
      inside = toupper(s) == toupper(section); print; next
    }
    inside && !done && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); gsub(/^[[:space:]]+|[[:space:]]+$/, "", k)
      if (toupper(k) == toupper(key)) { print key "=" ENVIRON["VALUE"]; done = 1; next }
    }
    { print }
    END { add(); if (!done) { print "[" section "]"; print key "=" ENVIRON["VALUE"] } }' "$1")"
  printf '%s\n' "$content" >"$1"
}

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

# True when the server takes the password for SYSDBA; changes nothing.
fb_password_works() {
  gsec -user SYSDBA -password "$1" -database 127.0.0.1:security.db -display >/dev/null 2>&1
}

fb_password_is_ours() { fb_password_works "$FB_PASSWORD"; }

# The password that SYSDBA.password records: the one the package installed the server with,
# until it is changed.
fb_recorded_password() {
  sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$FB_ETC/SYSDBA.password"
}

# Records the password in SYSDBA.password, marked as the site's own when a second argument is
# given; the file's other lines, owner and mode stay.
fb_record_password() {
  local file="$FB_ETC/SYSDBA.password" content
  content="$(PASSWORD="$1" MARK="$FB_SITE_MARK" SITE="${2:-}" awk '
    $0 == ENVIRON["MARK"] { next }
    /^ISC_PASSWORD=/ {
      if (ENVIRON["SITE"] != "") print ENVIRON["MARK"]
      print "ISC_PASSWORD=\"" ENVIRON["PASSWORD"] "\""; next
    }
    { print }' "$file")"
  printf '%s\n' "$content" >"$file"
}

# Gives SYSDBA the program's password: the tests' server. A site's own password, which
# setup-server marked, is never replaced by that well-known one.
fb_set_password() {
  fb_password_is_ours && return 0
  if grep -qxF "$FB_SITE_MARK" "$FB_ETC/SYSDBA.password"; then
    echo "SYSDBA has this site's own password (setup-server): it keeps it, so the tests cannot use this server" >&2
    return 0
  fi
  gsec -user SYSDBA -password "$(fb_recorded_password)" -database 127.0.0.1:security.db -modify SYSDBA -pw "$FB_PASSWORD"
  fb_record_password "$FB_PASSWORD"
}

# SYSDBA's password on a server set up for a site, whose settings file (the program's, with the
# key DB_PASSWORD of section PARAM) is given, as setup-server chooses it:
# - the program's built-in password, which the server still has (a site set up before, or the
#   tests' server), stays, and nothing is written: the program falls back on it;
# - else the password of the settings or the one SYSDBA.password records (the package's),
#   whichever the server takes, stays, and both files hold it;
# - with "new" as second argument, SYSDBA gets a new random password, and both files hold it.
# A password in the settings that the server refuses stops it (the program would fail with it),
# unless a new one is asked for. Only "new" changes the server.
fb_site_password() {
  local settings="$1" renew="${2:-}" written candidate current=""
  written="$(ini_value "$settings" PARAM DB_PASSWORD)"
  if [ -n "$written" ] && [ -z "$renew" ] && ! fb_password_works "$written"; then
    echo "setup-server: the server refuses the DB_PASSWORD of $settings: write SYSDBA's password there, or give it a new one with --new-password" >&2
    return 1
  fi
  for candidate in "$written" "$(fb_recorded_password)" "$FB_PASSWORD"; do
    if [ -n "$candidate" ] && fb_password_works "$candidate"; then
      current="$candidate"
      break
    fi
  done
  if [ -z "$current" ]; then
    echo "setup-server: the server takes for SYSDBA neither the DB_PASSWORD of $settings nor the password of $FB_ETC/SYSDBA.password nor the program's: write SYSDBA's password into $FB_ETC/SYSDBA.password and run again" >&2
    return 1
  fi
  if [ -n "$renew" ]; then
    local new
    new="$(head -c 15 /dev/urandom | base64 | tr '+/' 'xy')"
    gsec -user SYSDBA -password "$current" -database 127.0.0.1:security.db -modify SYSDBA -pw "$new" || return 1
    current="$new"
    echo "setup-server: gave SYSDBA a new password of this site's own: every workstation's PELMORA.INI needs the DB_PASSWORD below"
  elif [ "$current" = "$FB_PASSWORD" ]; then
    echo "setup-server: SYSDBA has the program's built-in password, which anyone with a copy of the program knows; left as it is: setup-server --new-password $(dirname "$settings") gives it one of this site's own"
    return 0
  else
    echo "setup-server: SYSDBA keeps its password, this site's own"
  fi
  if [ "$(fb_recorded_password)" != "$current" ] || ! grep -qxF "$FB_SITE_MARK" "$FB_ETC/SYSDBA.password"; then
    fb_record_password "$current" site
  fi
  # Before the password goes in: only its owner reads the settings file.
  chmod 0600 "$settings"
  if [ "$written" != "$current" ]; then
    ini_set "$settings" PARAM DB_PASSWORD "$current"
    echo "setup-server: wrote SYSDBA's password into $settings"
  fi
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
