# Routines for a Firebird 3 server of Debian's packages, read by firebird-server, setup-server
# and test-server (not run on their own): making, starting and stopping it without systemd, and
# SYSDBA's password as setup-server chooses it for a site.
#
# The server they work on is this machine's own, the package's (its configuration in
# /etc/firebird/3.0), unless FIREBIRD, Firebird's own variable, names a folder of another: a
# server apart made by fb_make_instance, with its own configuration, lock folder and security
# database there, which every Firebird program run with that FIREBIRD reads too, the port to
# reach it included. The port is the configuration's RemoteServicePort, 3050 without one.

FB_PASSWORD=tarnquill
FB_PACKAGE_ETC=/etc/firebird/3.0

# Makes the routines work on the server of the folder (nothing: the machine's own). Another's
# lock folder is its own, so that its engines and those of the programs run beside it (the
# tests' embedded ones) never share a lock with the machine's server.
fb_use_server() {
  if [ -n "${1:-}" ] && [ "$(realpath -m "$1/firebird.conf")" != "$(realpath -m "$FB_PACKAGE_ETC/firebird.conf")" ]; then
    FB_INSTANCE="$(realpath -m "$1")"
    FB_ETC="$FB_INSTANCE"
    FB_RUNDIR="$FB_INSTANCE"
    export FIREBIRD="$FB_INSTANCE" FIREBIRD_LOCK="$FB_INSTANCE/lock"
  else
    FB_INSTANCE=""
    FB_ETC="$FB_PACKAGE_ETC"
    FB_RUNDIR=/run/firebird3.0
  fi
}
fb_use_server "${FIREBIRD:-}"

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

# The port the server listens on, and its programs reach it by.
fb_port() {
  local port
  port="$(sed -n 's/^[[:space:]]*RemoteServicePort[[:space:]]*=[[:space:]]*\([0-9]\{1,5\}\)[[:space:]]*$/\1/p' \
    "$FB_ETC/firebird.conf" 2>/dev/null | tail -n 1)" || true
  echo "${port:-3050}"
}

# True when something accepts a connection on the port (default the server's) of the address
# (default 127.0.0.1).
fb_port_open() { (exec 3<>"/dev/tcp/${1:-127.0.0.1}/${2:-$(fb_port)}") 2>/dev/null; }

# Waits for the server to answer on 127.0.0.1; a server apart must answer as the process that
# fb_start started, not as another one on its port.
fb_wait_port() {
  local port
  port="$(fb_port)"
  for _ in $(seq 1 100); do
    if [ -n "$FB_INSTANCE" ] && ! fb_instance_runs; then
      break
    fi
    fb_port_open 127.0.0.1 "$port" && return 0
    sleep 0.1
  done
  echo "the Firebird server does not answer on 127.0.0.1:$port" >&2
  return 1
}

# True when the server takes the password for SYSDBA; changes nothing.
fb_password_works() {
  gsec -user SYSDBA -password "$1" -database 127.0.0.1:security.db -display >/dev/null 2>&1
}

# The password that SYSDBA.password records: the one the package installed the server with,
# until it is changed.
fb_recorded_password() {
  sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$FB_ETC/SYSDBA.password"
}

# Records the password in SYSDBA.password; the file's other lines, owner and mode stay.
fb_record_password() {
  local file="$FB_ETC/SYSDBA.password" content
  content="$(PASSWORD="$1" awk '
    /^ISC_PASSWORD=/ { print "ISC_PASSWORD=\"" ENVIRON["PASSWORD"] "\""; next }
    { print }' "$file")"
  printf '%s\n' "$content" >"$file"
}

# SYSDBA's password on a server set up for a site, whose settings file (the program's, with the
# key DB_PASSWORD of section PARAM) is given, as setup-server chooses it:
# - the program's built-in password, which the server still has (a site set up by an earlier
#   version), stays, and nothing is written: the program falls back on it;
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
  if [ "$(fb_recorded_password)" != "$current" ]; then
    fb_record_password "$current"
  fi
  # Before the password goes in: only its owner reads the settings file.
  chmod 0600 "$settings"
  if [ "$written" != "$current" ]; then
    ini_set "$settings" PARAM DB_PASSWORD "$current"
    echo "setup-server: wrote SYSDBA's password into $settings"
  fi
}

# Starts the server unless it runs already: the machine's own by its guardian, as the firebird
# user; a server apart without one (a guardian allows one server a machine), as the firebird
# user when root starts it, else as the caller. Its folder stays root's: what root's programs
# read there (configuration, character sets, plugins) is nobody else's to change; the server
# writes only its security database and lock folder.
fb_start() {
  if [ -z "$FB_INSTANCE" ]; then
    fb_port_open && return 0
    mkdir -p "$FB_RUNDIR" /tmp/firebird
    chown firebird:firebird "$FB_RUNDIR" /tmp/firebird
    chmod 0770 /tmp/firebird
    su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile $FB_RUNDIR/fbguard.pid"
  else
    fb_instance_runs && return 0
    if fb_port_open; then
      echo "port $(fb_port) of 127.0.0.1 is taken: the server of $FB_INSTANCE cannot listen there" >&2
      return 1
    fi
    local start='FIREBIRD="$1" FIREBIRD_LOCK="$1/lock" setsid /usr/sbin/firebird </dev/null >/dev/null 2>&1 & echo $!'
    if [ "$(id -u)" -eq 0 ]; then
      chown firebird:firebird "$FB_INSTANCE/lock" "$FB_INSTANCE/security3.fdb"
      su -s /bin/sh firebird -c "$start" sh "$FB_INSTANCE" >"$FB_RUNDIR/firebird.pid"
    else
      sh -c "$start" sh "$FB_INSTANCE" >"$FB_RUNDIR/firebird.pid"
    fi
  fi
  fb_wait_port
}

# True when the process that fb_start started for the server apart still runs.
fb_instance_runs() {
  local pid
  pid="$(cat "$FB_RUNDIR/firebird.pid" 2>/dev/null)" || return 1
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = firebird ]
}

# Stops the server whose process number the guardian wrote (fbguard.pid from fb_start,
# firebird.pid from Debian's init script, or from fb_start for a server apart): a server ended
# that way takes its guardian with it. Waits until both are gone, not only the port: a guardian
# that leaves late removes its pid file, which may already be the next server's. False when
# they are still there after five seconds.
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

# The first port from 3050 on where nothing answers on 127.0.0.1.
fb_free_port() {
  local port
  for port in $(seq 3050 3149); do
    if ! fb_port_open 127.0.0.1 "$port"; then
      echo "$port"
      return 0
    fi
  done
  echo "no free port for a Firebird server between 3050 and 3149" >&2
  return 1
}

# Makes the folder (new and empty) the home of a Firebird server apart from the machine's, and
# the routines work on it: its own configuration, listening on 127.0.0.1 only, on the port; its
# lock folder; its own security database, where SYSDBA has the password, which SYSDBA.password
# records as the package's does; the package's messages, character sets and plugins. Started
# by fb_start.
# Usage: fb_make_instance FOLDER PORT PASSWORD
fb_make_instance() {
  local dir root entry
  dir="$(realpath -m "$1")"
  for root in /usr/lib/*/firebird/3.0; do
    [ -f "$root/firebird.msg" ] && break
  done
  for entry in "$root"/*; do
    case "${entry##*/}" in
      firebird.conf | databases.conf) ;;
      *) ln -s "$(realpath "$entry")" "$dir/${entry##*/}" ;;
    esac
  done
  printf 'RemoteBindAddress = 127.0.0.1\nRemoteServicePort = %s\nSecurityDatabase = %s\nUdfAccess = None\n' \
    "$2" "$dir/security3.fdb" >"$dir/firebird.conf"
  printf 'security.db = %s\n' "$dir/security3.fdb" >"$dir/databases.conf"
  chmod 0755 "$dir"
  mkdir -m 0770 "$dir/lock"
  fb_use_server "$dir"
  echo "create database '$dir/security3.fdb';" | isql-fb -q -bail
  isql-fb -q -bail -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$dir/security3.fdb"
  printf "create or alter user SYSDBA password '%s';\n" "${3//\'/\'\'}" | isql-fb -q -bail -user SYSDBA "$dir/security3.fdb"
  (umask 077 && printf 'ISC_USER=sysdba\nISC_PASSWORD="%s"\n' "$3" >"$dir/SYSDBA.password")
}
