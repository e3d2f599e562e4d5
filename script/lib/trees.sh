# Sourced by the scripts that configure a build tree, and by script/frontdoor,
# which configures the same trees on a new machine: one place for each tree's
# CMake options. configure_tree KIND [FOLDER] configures the tree of
# script/demo (demo, build-demo/), script/build (test, build/), script/bench
# (bench, build-bench/) or script/package (package, build-package/) in FOLDER
# (the tree's own by default); CMake's output goes to standard output, its
# errors (a missing feature's package among them) to standard error.
configure_tree() {
  local kind=$1 folder=${2:-}
  case "$kind" in
    demo) cmake -S . -B "${folder:-build-demo}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUOR_TESTS=OFF \
            -DVELQUOR_SANITIZE=OFF ;;
    test) cmake -S . -B "${folder:-build}" -G Ninja -DVELQUOR_WERROR=ON -DVELQUOR_SANITIZE=ON ;;
    bench) cmake -S . -B "${folder:-build-bench}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUOR_BENCH=ON \
             -DVELQUOR_SANITIZE=OFF -DVELQUOR_TESTS=OFF -DVELQUOR_WERROR=ON ;;
    # Debian's build flags, with every hardening feature (fortified
    # functions, stack protector, full RELRO, immediate binding, PIE).
    package) (export DEB_BUILD_MAINT_OPTIONS=hardening=+all
              cmake -S . -B "${folder:-build-package}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUOR_TESTS=OFF \
                -DVELQUOR_WERROR=ON -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
                -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)") ;;
    *) echo "configure_tree: unknown tree '$kind' (demo, test, bench, package)" >&2; return 2 ;;
  esac
}
