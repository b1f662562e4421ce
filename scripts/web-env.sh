# Sourced by the web scripts. Debian's emscripten finds its node modules
# (acorn) under /usr/share/nodejs, which a node from elsewhere does not search;
# and it runs on Debian's python, not on whatever python3 comes first.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EMSDK_PYTHON=/usr/bin/python3
