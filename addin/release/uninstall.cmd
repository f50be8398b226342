@echo off
rem Removes what install.cmd registered for the current user.
rem   uninstall.cmd x86   or   uninstall.cmd x64   (the build you installed)
rem   uninstall.cmd       explains the choice and asks
setlocal
set "here=%~dp0"
set "arch=%~1"
set "interactive="
if not "%arch%"=="" goto chosen

set "interactive=yes"
echo Which build of Quorvel Functions did you install?
echo   x86   for 32-bit Excel
echo   x64   for 64-bit Excel
echo To see which Excel you have: in Excel choose File ^> Account ^> About Excel.
echo.
set /p "arch=Type x86 or x64 and press Enter: "

:chosen
if /i "%arch%"=="x86" goto known
if /i "%arch%"=="x64" goto known
echo Unknown choice "%arch%": x86 is for 32-bit Excel, x64 for 64-bit Excel.
set "status=2"
goto finish

:known
set "dll=%here%%arch%\Quorvel.dll"
if exist "%dll%" goto unregister
echo Cannot find %dll%.
set "status=2"
goto finish

:unregister
call :pick_regsvr32
"%regsvr32%" /s /u /n /i:user "%dll%"
set "status=%errorlevel%"
if "%status%"=="0" (echo Quorvel Functions ^(%arch%^) is removed for %USERNAME%.) else (echo Removing failed ^(regsvr32 exit code %status%^).)

:finish
if defined interactive pause
exit /b %status%

:pick_regsvr32
rem regsvr32 of the DLL's bitness: on 64-bit Windows the 32-bit one is in
rem SysWOW64, and a 32-bit command prompt reaches the 64-bit one as Sysnative.
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if /i "%arch%"=="x86" if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
if /i "%arch%"=="x64" if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr32=%SystemRoot%\Sysnative\regsvr32.exe"
goto :eof
